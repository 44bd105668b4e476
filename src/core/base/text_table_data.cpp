// The constant bilingual text table: every (group, item) with its German and English text.
#include <cstddef>
#include <iterator>

#include "core/base/text_table.h"

namespace app {

namespace {

// Fields: group, item, German, English. Blanks at either end of a text are part of it; the
// '&' marks a dialog mnemonic. Groups stay together in this order, and within a group the
// order is the one in which a dialog applies its texts. OK buttons have no entry: "OK" reads
// the same in both languages and stays as the dialog defines it.
constexpr TextEntry kEntries[] = {
    // 139: directory picker
    {139, 20, "Verzeichnis auswählen", "Select Directories"},
    {139, 204, "Ordner:", "Directory:"},
    {139, 205, "Laufwerk :", "Volume:"},
    {139, 207, "Ausgewählte Verzeichnisse:", "Selected Directories:"},
    {139, 2, "Abbrechen", "Cancel"},
    {139, 144, "Öffnen", "Open"},
    {139, 145, "Hinzufügen", "Add Directory"},
    {139, 148, "Neue Auswahl", "New Selection"},

    // 115: main search form
    {115, 20, "Deltrove V2.0", "Deltrove V2.0"},
    {115, 211, "Dateiname", "Filenamepattern"},
    {115, 212, "Suchtext", "Searchpattern"},
    {115, 113, "Such&pfad", "Search&path"},
    {115, 109, "&Durchsuchen", "Browse"},
    {115, 111, "&Arbeitsplatz durchsuchen", "Se&arch whole Computer"},
    {115, 110, "auch &Unterverzeichnisse durchsuchen", "Incl&uding Subdirectories"},
    {115, 253, "Groß- und Kleinschreibung berücksichtigen", "Search is case sensitive"},
    {115, 116, "&Suche beginnen", "&Start Search"},
    {115, 122, "&Einstellungen", "Options"},
    {115, 151, "&Hilfe", "&Help"},
    {115, 2, "&Beenden", "Clos&e"},

    // 1136: messages and single texts
    {1136, 2, "Abbrechen", "Cancel"},
    {1136, 9, "Hilfe", "Help"},
    {1136, 1216, "Datei", "File"},
    {1136, 1217, "Größe", "Size"},
    {1136, 1218, "Letzte Änderung", "Last Change Date"},
    {1136, 1219, "Erstellungsdatum", "Creation Date"},
    {1136, 1220, "Einstellungen", "Options"},
    {1136, 1221, "Die Datei ", "The file "},
    {1136, 1222, " wird überschrieben !! Fortfahren ?", " will be overwritten !! Continue ?"},
    {1136, 1225, "Deltrove konnte die Datei hilight.txt nicht öffnen !",
     "Deltrove couldn't open file hilight.txt !"},
    {1136, 1226, "Zeile", "Row"},
    {1136, 1227, "Spalte", "Column"},
    {1136, 1228, "Fundstellen", "Search Hits"},
    {1136, 1231, "Sie können nur 9 Suchfenster gleichzeitig geöffnet haben !",
     "Only 9 Search Dialogs can be opened at one time !"},
    {1136, 1233, "Deltrove Suchergebnisse", "Deltrove results"},
    {1136, 1234, "Seite ", "Page "},
    {1136, 1235, "Fundstellen speichern", "Save Search Hits"},
    {1136, 1236, "Fundstellen drucken", "Print Search Hits"},
    {1136, 1237, "Alles markieren", "Mark all"},
    {1136, 1238, "Kopieren", "Copy"},
    {1136, 1239, "Dateiansicht maximieren", "Maximize Fileview"},
    {1136, 1240, "Suche abbrechen", "Abort Search"},
    {1136, 1241, "< Keine Datei gefunden !>", "< No Files found ! >"},
    {1136, 1242, "Lade Datei ...", "Loading ..."},
    {1136, 1243, "Fehler während des Lesens !", "Error during Reading !"},
    {1136, 1244, "Suche abgebrochen !", "Search aborted !"},
    {1136, 1245, "Suche beendet ! (", "Search finished ! ("},
    {1136, 1246, "Durchsuche '", "Look '"},
    {1136, 1247, "' nach Dateien '", "' for files '"},
    {1136, 1248, "', die die Zeichenkette '", "', that contain '"},
    {1136, 1249, "' enthalten.", "'."},
    {1136, 1250, "Bitte geben Sie ein Dateinamensmuster an !",
     "You must specify a filenamepattern !"},
    {1136, 1251, "Ungültiger Pfadname !", "Invalid Path !"},
    {1136, 1255, "Suche nach ' ", "Search on ' "},
    {1136, 1256, "Übernehmen", "Apply"},
    {1136, 1257, "Der Suchtext ist länger als 256 Zeichen und kann nie gefunden werden !",
     "The search text is longer than 256 characters and can never be found !"},
    {1136, 1258, "Der Suchtext enthält einen Zeilenumbruch und kann nie gefunden werden !",
     "The search text holds a line break and can never be found !"},
    {1136, 1259,
     "Der Suchtext enthält ein Zeichen, das es in Windows-1252-Text nicht gibt, und kann nie "
     "gefunden werden !",
     "The search text holds a character that Windows-1252 text cannot hold and can never be "
     "found !"},
    {1136, 1260,
     "Im Verzeichnisfeld trennt ein Komma die Verzeichnisse; ein Ordner, dessen Pfad ein Komma "
     "enthält, kann dort nicht angegeben werden:",
     "Commas separate the folders of the folder field, so a folder whose path holds a comma "
     "cannot be given there:"},
    {1136, 1261, "Die Auswahl umfasst %1 MB. Trotzdem in die Zwischenablage kopieren ?",
     "The selection holds %1 MB. Copy it to the clipboard anyway ?"},
    {1136, 1262, "Die Datei ist kürzer geworden; ihr fehlender Teil bleibt leer.",
     "The file has become shorter; its missing part stays empty."},
    {1136, 1263, "Die Datei ist gewachsen; gezeigt wird, was sie beim Öffnen enthielt.",
     "The file has grown; what it held when it was opened is shown."},
    {1136, 1264, "Die Datei wurde gelöscht; gezeigt wird, was sie enthielt.",
     "The file has been deleted; what it held is shown."},
    {1136, 1265,
     "Die Datei wurde geändert; sie wird neu gelesen, ihre Fundstellen passen womöglich nicht "
     "mehr.",
     "The file has been changed; it is read anew, and its hits may no longer fit."},
    {1136, 1270,
     "Die Auswahl umfasst %1 MB, mehr als die %2 MB, die die Dateiansicht in die "
     "Zwischenablage kopiert. Bitte wählen Sie einen kleineren Teil.",
     "The selection holds %1 MB, more than the %2 MB the file view copies to the clipboard. "
     "Please select a smaller part."},
    {1136, 1271, "Der Ordner %1 kann nicht geöffnet werden : %2", "Cannot open folder %1 : %2"},
    {1136, 1272, "Zugriff verweigert", "Permission denied"},
    {1136, 1273, "Nicht vorhanden", "No such file or directory"},
    {1136, 1274,
     "Der Suchtext enthält ein Zeichen, das in als DOS-Text (Codepage 850) gelesenen Dateien nie "
     "vorkommt, und kann nie gefunden werden !",
     "The search text holds a character that files read as DOS text (code page 850) never show "
     "and can never be found !"},

    // 1139: colour slot names, by slot number
    {1139, 0, "Dateiliste : Dateien", "Filelist : Files"},
    {1139, 1, " '' : Verzeichnisse", " '' : Directories"},
    {1139, 2, " '' : Cursor", " '' : Cursor"},
    {1139, 3, "Fundliste : Fundstelle", "Search-Hit-List : Text"},
    {1139, 4, " '' : Cursor", " '' : Cursor"},
    {1139, 5, "Dateiansicht : Text", "Fileview : Text"},
    {1139, 6, " '' : Fundstelle", " '' : Search Hit"},
    {1139, 7, " '' : aktuelle Fundstelle", " '' : actual Search Hit"},
    {1139, 8, " '' : Schlüsselwort", " '' : Keywords"},
    {1139, 9, " '' : Operatoren", " '' : Operators"},
    {1139, 10, " '' : Zahlen", " '' : Numbers"},
    {1139, 11, " '' : Zeichenketten", " '' : Strings"},
    {1139, 12, " '' : Kommentare   ", " '' : Comments"},
    {1139, 13, " '' : akt. Hintergrund", " '' : act. Background"},
    {1139, 14, " '' : Textmarkierung", " '' : Textmarkings"},

    // 125: options: general page
    {125, 255, " Einstellungen ", " Settings "},
    {125, 127, "Einstellungen im aktuellen Verzeichnis speichern",
     "Save Settings to actual Directory"},
    {125, 256, "Namen, Texte und Pfade speichern ", "Number of Filepatterns to Save"},
    {125, 257, "Suche in", "Search in"},
    {125, 130, "ANSI-Format ( Windows-Textdateien )", "ANSI-Format ( Windows-Textfiles )"},
    {125, 131, "ASCII-Format ( DOS-Textdateien )", "ASCII-Format ( DOS-textfiles )"},
    {125, 264, "Textkodierung", "Text encoding"},
    {125, 201, "Suchpriorität", "Searchpriority"},
    {125, 258, "niedrig", "   low"},
    {125, 259, "normal", "normal"},
    {125, 260, "hoch", "high"},
    {125, 261, "Sprache", "Language"},
    {125, 210, "Deutsch", "German"},
    {125, 209, "Englisch", "English"},
    {125, 252, "Syntax-Highlighting verwenden", "Use Syntax-Highlighting"},
    {125, 254, "Aktuelle Hintergrundfarbe verwenden",
     "Use special backgroundcolor for focused controls"},
    {125, 262, "Such-Threads", "Search threads"},

    // 225: options: fonts page
    {225, 216, "Font in der Dateienliste", "Font in Filelist"},
    {225, 222, "Dies ist ein Beispielsatz", "This is a sample text"},
    {225, 213, "Font ändern", "Change Font"},
    {225, 220, "Font in der Fundstellenliste", "Font in Search-Hit-List"},
    {225, 223, "Dies ist ein Beispielsatz", "This is a sample text"},
    {225, 214, "Font ändern", "Change Font"},
    {225, 221, "Font in der Dateienansicht", "Font in Fileview"},
    {225, 224, "Dies ist ein Beispielsatz", "This is a sample text"},
    {225, 215, "Font ändern", "Change Font"},

    // 1162: result output dialog; 113, 211 and 212 head the output
    {1162, 20, "Ausgabe der Suchergebnisse", "Print / Write Search Hits"},
    {1162, 290, " Ausgabe auf ... ", "Send Data to ... "},
    {1162, 227, "Drucker", "Printer"},
    {1162, 231, "Ändern", "Change"},
    {1162, 228, "Datei", "File"},
    {1162, 232, "Ändern", "Change"},
    {1162, 291, "Einstellungen ", "Settings"},
    {1162, 233, "Dies ist ein Beispielsatz", "This is a Sample Text"},
    {1162, 234, "Ändern", "Change"},
    {1162, 243, "Nur Dateinamen", "Filenames only"},
    {1162, 236, "Dateinamen und Fundstellen", "Filenames and Search Hits"},
    {1162, 246, "Dateinamen inklusive Pfad", "Filenames including Path"},
    {1162, 237, "Anzahl der Fundstellen", "Number of Search Hits"},
    {1162, 238, "Dateigröße", "Filesize"},
    {1162, 239, "Änderungsdatum", "Last Write Date"},
    {1162, 240, "Erstellungsdatum", "Creation Date"},
    {1162, 241, "Zeile", "Row"},
    {1162, 242, "Spalte", "Column"},
    {1162, 245, "Textzeile", "Textline"},
    {1162, 248, "Fundstellen grau unterlegen", "Search Hits are marked gray"},
    {1162, 247, "mit Kopf ausgeben", "Print with Head"},
    {1162, 2, "Abbrechen", "Cancel"},
    {1162, 113, "Suchpfad  : ", "Searchpath    : "},
    {1162, 211, "Dateiname : ", "Filepattern   : "},
    {1162, 212, "Suchtext  : ", "Searchpattern : "},

    // 3022: options: colours page
    {3022, 101, "Schrift", "Foreground"},
    {3022, 102, "Hintergrund", "Background"},
    {3022, 103, "Nutze Farbe", "Use Color"},
    {3022, 120, "Rot", "Red"},
    {3022, 121, "Grün", "Green"},
    {3022, 122, "Blau", "Blue"},
    {3022, 114, "Farben zuweisen ", "Assign Colors "},
    {3022, 115, "Farben einstellen ", "Adjust Colors "},
    {3022, 110, "Farbe anwählen ", "Choose Color "},
    {3022, 116, "statisch :", "static :"},
    {3022, 118, "frei : ", "free : "},
};

}  // namespace

// Gives the lookups in text_table.cpp their only way to the rows, since kEntries has internal
// linkage. The array is constexpr, so it is complete before any constructor of a global object
// runs, and it lasts until the program ends. The pointer, and the views inside the entries, which
// refer to string literals, can therefore be kept without copying and must not be freed. The row
// order is part of the contract: Find returns the first match, and NextTextOfGroup hands out a
// group's texts in the order they stand here.
const TextEntry* TextEntries() {
    // The array turns into a pointer to its first row here, and its length is lost on the way. A
    // caller has to take the end from TextEntryCount, because no closing row marks it and a scan
    // without that bound would read past the array.
    return kEntries;
}

// The bound that goes with TextEntries: valid indexes run from 0 to one less than this number.
// Find forms its end pointer from it, and NextTextOfGroup stops its cursor there. For example,
// group 139 fills indexes 0 to 7, so eight calls that start with cursor 0 return its texts and
// leave the cursor at 8. The ninth call scans from 8 up to this count, finds no further row of the
// group, returns nullopt and leaves the cursor at 8.
std::size_t TextEntryCount() {
    // Counts rows, not bytes, and is worked out from the array's type, so a row added to or taken
    // out of kEntries changes the result without an edit here. This works only where the array
    // itself is visible; std::size does not accept the plain pointer that TextEntries returns.
    return std::size(kEntries);
}

// Picks a literal by number alone and reads neither kEntries nor the current language, so a call
// to SetLanguage does not change what a number gives. The language choice is made beforehand by
// CaptionResourceFor: for 1212 and German it yields 1213, which gives "Allgemein" here, and for
// English it stays at 1212 and gives "General". The views refer to literals and stay valid for the
// whole run.
std::string_view ResourceString(int number) {
    // Each English text has an even number and its German partner the next one up.
    // CaptionResourceFor relies on this by adding 1, so a new pair has to keep both the adjacency
    // and the English-first order, or German callers would get the wrong caption or an empty one.
    switch (number) {
        // CaptionResourceFor tests only for German, so every other language value ends at the
        // English number of a pair, such as this one.
        case 1212: return "General";
        case 1213: return "Allgemein";
        // The second pair follows the same step: 1214 with German becomes 1215 and gives "Farben".
        case 1214: return "Colors";
        case 1215: return "Farben";
        // The result is a default-made view with length 0 and a null data pointer, so a caller
        // must go by its size and not pass data() on as a C string. Item numbers of the table are
        // not known here: 1216 ends in this branch, although Text(1136, 1216) finds "Datei" or
        // "File". In the other direction, 1212 to 1215 are not items of group 1136, so the two
        // lookups cannot stand in for each other.
        default: return {};
    }
}

}  // namespace app
