#!/usr/bin/env python3
# Prints the table of src/core/NameFold.cpp: the simple upper-case mapping of every character of
# the Basic Multilingual Plane that has one, from the Unicode character database that Python carries,
# as runs of (first, last, step, delta), for the letters whose upper case has that letter as its lower
# case. A character whose upper case is more than one character (the
# German sharp s) has no simple mapping and keeps its case, as it does in the platform's comparison.
import unicodedata

pairs = []
for c in range(0x10000):
    if 0xD800 <= c < 0xE000:
        continue
    u = chr(c).upper()
    if len(u) > 1:
        # Python gives the full mapping; where that is two characters (a Greek letter with its iota
        # below), the simple one is the title case.
        u = chr(c).title()
    # Only a letter that is the lower case of its own upper case: the platform takes the micro sign,
    # the dotless i, the long s, the final sigma and the title-case digraphs for names of their own.
    if len(u) == 1 and ord(u) != c and u.lower() == chr(c):
        pairs.append((c, ord(u) - c))

runs = []  # [first, last, step, delta]
for c, delta in pairs:
    if runs:
        first, last, step, d = runs[-1]
        if d == delta and (c - last) in (1, 2) and (first == last or c - last == step):
            runs[-1] = [first, c, c - last, d]
            continue
    runs.append([c, c, 1, delta])

print("    // Unicode %s, %d characters in %d runs." % (unicodedata.unidata_version, len(pairs), len(runs)))
for first, last, step, delta in runs:
    print("    {0x%04X, 0x%04X, %d, %d}," % (first, last, step, delta))
