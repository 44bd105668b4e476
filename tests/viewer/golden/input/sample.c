/* sample.c: a small C file for the colouriser's golden test.
 * The comment runs over three lines.
 */
#include <stdio.h>
#include "local.h"

#define LIMIT 100 /* an upper bound */

static int count_words(const char *text)
{
	int words = 0, inWord = 0;
	for (; *text != '\0'; ++text) {
		if (*text == ' ' || *text == '\t') {
			inWord = 0;
		} else if (!inWord) {
			inWord = 1;
			++words;
		}
	}
	return words; // the number of words
}

int main(void)
{
    const char *s = "a /* not a comment */ string";
    char quote = '"';
    double x = 3.14e2 + 0x1F;
    unsigned long long big = 18446744073709551615ULL;
    printf("%d words\n", count_words(s)); /* trailing */ return 0;
    if(x>LIMIT)return 1;/*/ tight */
    iffy = ifdef + 1;
    /* unclosed string on the next line */
    puts("no end
    ); /* still found */
}
