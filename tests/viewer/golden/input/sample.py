#!/usr/bin/env python3
# sample.py: Python for the colouriser's golden test.
"""A docstring on one line."""

import os
from collections import defaultdict


class Counter:
    def __init__(self, start=0):
        self.value = start  # the current value

    def bump(self, by=1):
        if by < 0 or by is None:
            raise ValueError("negative step: %d" % by)
        self.value += by
        return self.value


def main():
    c = Counter(10)
    for i in range(3):
        c.bump(i)
    print(f"value={c.value}", 'single', "it's")
    x = [1, 2.5, 0xff, 1_000]
    lambda_ = lambda y: y*2#comment right after code
    return None if not x else True


if __name__ == "__main__":
    main()
