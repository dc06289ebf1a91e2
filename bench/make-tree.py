#!/usr/bin/env python3
"""Writes the benchmark's trees, deterministically, so that runs compare like with like.

  make-tree.py data --count N --new DIR --old DIR
      DIR/data/... of NEW: N plain data files spread over every data type the update installs (the
      expanded tree: what the medium builder compresses and what the installation holds afterwards).
      OLD: the installation's older edition of every one of those files, plus files of the user's own.
  make-tree.py dirs --count N --files-per-dir F --root DIR
      a tree of exactly N directories under DIR (fan-out 10, breadth first), each holding F small files.
"""
import argparse
import os
import random
import sys

# type: (directory under data\, share of the files, kind of content)
TYPES = [
    ("pro", "powders", 18, "text"),
    ("bpw", "powders", 6, "text"),
    ("vol", "calibers", 12, "text"),
    ("bul", "bullets", 22, "text"),
    ("gun", "weapons", 8, "text"),
    ("wmf", "targets", 5, "wmf"),
    ("tgt", "targets", 5, "text"),
    ("jpg", "pictures", 6, "jpg"),
    ("jpg", "pictures/propell", 4, "jpg"),
    ("drg", "drag", 6, "text"),
    ("wif", "wind", 3, "text"),
    ("gpy", "user", 5, "text"),
]


def shares(total):
    """Files per type, summing to exactly total."""
    weight = sum(t[2] for t in TYPES)
    counts = [total * t[2] // weight for t in TYPES]
    for i in range(total - sum(counts)):
        counts[i % len(counts)] += 1
    return counts


def text_file(rng, ext, name, edition, size):
    lines = ["[%s]" % ext, "Name=%s" % name, "Edition=%s" % edition]
    row = 1
    while sum(len(x) + 2 for x in lines) < size:
        lines.append("Row%d=%d,%d,%d,%.4f" % (row, rng.randrange(100000), rng.randrange(5000),
                                              rng.randrange(900), rng.random()))
        row += 1
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def wmf_file(rng, size):
    # A placeable metafile header, then records with the repetition real drawings have.
    head = bytes([0xD7, 0xCD, 0xC6, 0x9A]) + bytes(18)
    record = bytes(rng.randrange(256) for _ in range(24))
    body = bytearray()
    while len(head) + len(body) < size:
        body += record[: rng.randrange(8, 24)] + bytes([rng.randrange(256)])
    return head + bytes(body[: size - len(head)])


def jpg_file(rng, size):
    return b"\xff\xd8\xff\xe0" + rng.randbytes(size - 6) + b"\xff\xd9"


def make_data(count, new_root, old_root):
    rng = random.Random(20240501)
    total_new = total_old = 0
    for (ext, sub, _, kind), n in zip(TYPES, shares(count)):
        new_dir = os.path.join(new_root, "data", sub)
        old_dir = os.path.join(old_root, "data", sub)
        os.makedirs(new_dir, exist_ok=True)
        os.makedirs(old_dir, exist_ok=True)
        for i in range(n):
            name = "%s%05d" % (ext[0], i)
            if kind == "text":
                size = rng.randrange(1500, 6000)
                new = text_file(rng, ext, name, "3.7", size)
                old = text_file(rng, ext, name, "3.6", size * 9 // 10)
            elif kind == "wmf":
                size = rng.randrange(4000, 10000)
                new, old = wmf_file(rng, size), wmf_file(rng, size * 9 // 10)
            else:
                size = rng.randrange(8000, 32000)
                new, old = jpg_file(rng, size), jpg_file(rng, size * 9 // 10)
            with open(os.path.join(new_dir, name + "." + ext), "wb") as f:
                f.write(new)
            with open(os.path.join(old_dir, name + "." + ext), "wb") as f:
                f.write(old)
            total_new += len(new)
            total_old += len(old)
    # The user's own files, which no update may touch.
    for sub, ext in (("user", "gpy"), ("powders", "pro"), ("bullets", "bul")):
        for i in range(5):
            with open(os.path.join(old_root, "data", sub, "mine%d.%s" % (i, ext)), "wb") as f:
                f.write(b"[own]\r\nName=my own load %d\r\n" % i)
    print("data: %d files, %d bytes new, %d bytes installed" % (count, total_new, total_old))


def make_dirs(count, files_per_dir, root):
    os.makedirs(root, exist_ok=True)
    made = 0
    queue = [root]
    head = 0
    while made < count:
        parent = queue[head]
        head += 1
        for i in range(10):
            if made >= count:
                break
            d = os.path.join(parent, "d%d" % i)
            os.mkdir(d)
            for k in range(files_per_dir):
                open(os.path.join(d, "f%d.dat" % k), "wb").close()
            queue.append(d)
            made += 1
    print("dirs: %d directories, %d files each, under %s" % (made, files_per_dir, root))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("what", choices=["data", "dirs"])
    p.add_argument("--count", type=int, required=True)
    p.add_argument("--new")
    p.add_argument("--old")
    p.add_argument("--root")
    p.add_argument("--files-per-dir", type=int, default=2)
    a = p.parse_args()
    if a.what == "data":
        if not a.new or not a.old:
            sys.exit("make-tree.py data needs --new and --old")
        make_data(a.count, a.new, a.old)
    else:
        if not a.root:
            sys.exit("make-tree.py dirs needs --root")
        make_dirs(a.count, a.files_per_dir, a.root)


if __name__ == "__main__":
    main()
