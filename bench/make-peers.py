#!/usr/bin/env python3
"""Writes the sources of the installers the benchmark sets beside KUpdate: the same job, as a vendor
would ship it with the common setup tools. For every data file of the expanded tree: copy the installed
file into BACKUP00\\ when it is there, then install the new one.

  make-peers.py nsis --data DIR --backup copyfiles|copyfilew --out FILE.nsi --exe NAME.exe
      an NSIS script (64-bit, Unicode, silent, the default compressor). The backup is NSIS's own
      CopyFiles, or a direct CopyFileW through its System plug-in.
  make-peers.py msi --data DIR --out-dir DIR [--stamp COMMAND]
      DIR/peer.wxs for wixl, and DIR/MoveFile.idt with a row per file (wixl has no element for the
      table): a copy of the installed file into the backup folder, done by the MoveFiles action
      before InstallFiles. With --stamp, DIR/CustomAction.idt holds two programs run right before
      MoveFiles and right after InstallFiles (COMMAND with {} made "begin" and "end"), so that the
      file phase can be timed on its own. run.sh imports the tables with msibuild and adds the
      actions to the execute sequence.

DIR is the expanded tree: DIR/data/<type>/<file>. The installation is C:\\Program Files\\Kestroval.
"""
import argparse
import os
import sys
import uuid


def data_files(root):
    """(relative directory with backslashes, file name, absolute source) for every file, sorted."""
    out = []
    base = os.path.join(root, "data")
    for dirpath, dirnames, filenames in os.walk(base):
        dirnames.sort()
        rel = os.path.relpath(dirpath, root).replace(os.sep, "\\")
        for name in sorted(filenames):
            out.append((rel, name, os.path.abspath(os.path.join(dirpath, name))))
    if not out:
        sys.exit("make-peers.py: no files under %s" % base)
    return out


def nsis(files, backup, exe):
    lines = [
        "Unicode true",
        "Target amd64-unicode",
        'Name "Kestroval data 3.7"',
        'OutFile "%s"' % exe,
        'InstallDir "$PROGRAMFILES64\\Kestroval"',
        "RequestExecutionLevel admin",
        "SilentInstall silent",
        "SetOverwrite on",
        "ShowInstDetails nevershow",
        "Section",
        "  ClearErrors",
    ]
    for rel in sorted({f[0] for f in files}):
        lines.append('  CreateDirectory "$INSTDIR\\BACKUP00\\%s"' % rel)
    current = None
    for i, (rel, name, src) in enumerate(files):
        if rel != current:
            lines.append('  SetOutPath "$INSTDIR\\%s"' % rel)
            current = rel
        installed = "$INSTDIR\\%s\\%s" % (rel, name)
        saved = "$INSTDIR\\BACKUP00\\%s\\%s" % (rel, name)
        lines.append('  IfFileExists "%s" 0 new%d' % (installed, i))
        if backup == "copyfiles":
            lines.append('    CopyFiles /SILENT "%s" "%s"' % (installed, saved))
        else:
            lines.append("    System::Call 'kernel32::CopyFileW(w \"%s\", w \"%s\", i 0) i.r0'" % (installed, saved))
            lines.append('    StrCmp $0 0 0 new%d' % i)
            lines.append("    SetErrors")
        lines.append("  new%d:" % i)
        lines.append('  File "%s"' % src)
    # A failed copy or write sets the error flag; the exit status tells the benchmark.
    lines += ["  IfErrors 0 +2", "    SetErrorLevel 3", "SectionEnd", ""]
    return "\n".join(lines)


def ident(prefix, rel):
    return prefix + "_" + rel.replace("\\", "_")


def wxs(files, base):
    dirs = sorted({f[0] for f in files})
    upgrade = uuid.uuid5(uuid.NAMESPACE_URL, "kubench/peer-msi/upgrade")
    out = [
        '<?xml version="1.0" encoding="utf-8"?>',
        '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">',
        '  <Product Id="*" Name="Kestroval data 3.7" Language="1033" Version="3.7.0.0" '
        'Manufacturer="Kestroval" UpgradeCode="%s">' % str(upgrade).upper(),
        '    <Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine"/>',
        '    <Media Id="1" Cabinet="data.cab" EmbedCab="yes"/>',
        '    <Directory Id="TARGETDIR" Name="SourceDir">',
        '      <Directory Id="ProgramFiles64Folder">',
        '        <Directory Id="INSTALLDIR" Name="Kestroval">',
    ]
    comp = 0
    refs = []

    def tree(prefix, with_files, indent):
        # Nested Directory elements for every directory of the data tree under INSTALLDIR (prefix "d")
        # or under INSTALLDIR\BACKUP00 (prefix "b", no files).
        opened = []
        nonlocal comp
        for rel in dirs:
            parts = rel.split("\\")
            while opened and opened != parts[: len(opened)]:
                opened.pop()
                out.append(" " * (indent + 2 * len(opened)) + "</Directory>")
            while len(opened) < len(parts):
                opened.append(parts[len(opened)])
                out.append(" " * (indent + 2 * (len(opened) - 1)) + '<Directory Id="%s" Name="%s">'
                           % (ident(prefix, "\\".join(opened)), opened[-1]))
            if with_files:
                for r, name, src in files:
                    if r != rel:
                        continue
                    comp += 1
                    refs.append(comp)
                    pad = " " * (indent + 2 * len(opened))
                    out.append(pad + '<Component Id="c%d" Guid="%s" Win64="yes">'
                               % (comp, str(uuid.uuid5(uuid.NAMESPACE_URL, "kubench/" + rel + "/" + name)).upper()))
                    out.append(pad + '  <File Id="f%d" Name="%s" Source="%s" KeyPath="yes"/>' % (comp, name, os.path.relpath(src, base)))
                    out.append(pad + "</Component>")
        while opened:
            opened.pop()
            out.append(" " * (indent + 2 * len(opened)) + "</Directory>")

    tree("d", True, 10)
    out.append('          <Directory Id="BACKUPDIR" Name="BACKUP00">')
    tree("b", False, 12)
    out.append("          </Directory>")
    out += ["        </Directory>", "      </Directory>", "    </Directory>",
            '    <Feature Id="Data" Level="1">']
    out += ['      <ComponentRef Id="c%d"/>' % c for c in refs]
    out += ["    </Feature>", "  </Product>", "</Wix>", ""]
    return "\n".join(out)


def move_file_idt(files):
    rows = ["FileKey\tComponent_\tSourceName\tDestName\tSourceFolder\tDestFolder\tOptions",
            "s72\ts72\tL255\tL255\tS72\ts72\tI2",
            "MoveFile\tFileKey"]
    for i, (rel, name, _) in enumerate(files, 1):
        # Options 0: a copy, the installed file stays for InstallFiles to replace.
        rows.append("m%d\tc%d\t%s\t\t%s\t%s\t0" % (i, i, name, ident("d", rel), ident("b", rel)))
    return "\r\n".join(rows) + "\r\n"


def custom_action_idt(stamp):
    # Type 34 + 1024: a program with a working directory, run synchronously from the install script.
    # Deferred, as the file actions are: Wine's msiexec only schedules MoveFiles and InstallFiles when
    # the sequence reaches them and does the work when InstallFinalize runs the script, so a stamp
    # taken at sequence time would bracket nothing.
    return "\r\n".join([
        "Action\tType\tSource\tTarget",
        "s72\ti2\tS72\tS255",
        "CustomAction\tAction",
        "StampBegin\t1058\tINSTALLDIR\t%s" % stamp.replace("{}", "begin"),
        "StampEnd\t1058\tINSTALLDIR\t%s" % stamp.replace("{}", "end"),
    ]) + "\r\n"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("what", choices=["nsis", "msi"])
    p.add_argument("--data", required=True)
    p.add_argument("--backup", choices=["copyfiles", "copyfilew"], default="copyfiles")
    p.add_argument("--out")
    p.add_argument("--exe", default="peer.exe")
    p.add_argument("--out-dir")
    p.add_argument("--stamp")
    a = p.parse_args()
    files = data_files(a.data)
    if a.what == "nsis":
        if not a.out:
            sys.exit("make-peers.py nsis needs --out")
        with open(a.out, "w", encoding="utf-8") as f:
            f.write(nsis(files, a.backup, a.exe))
    else:
        if not a.out_dir:
            sys.exit("make-peers.py msi needs --out-dir")
        os.makedirs(a.out_dir, exist_ok=True)
        with open(os.path.join(a.out_dir, "peer.wxs"), "w", encoding="utf-8") as f:
            # wixl takes the sources relative to the directory of the .wxs.
            f.write(wxs(files, os.path.abspath(a.out_dir)))
        with open(os.path.join(a.out_dir, "MoveFile.idt"), "w", encoding="ascii", newline="") as f:
            f.write(move_file_idt(files))
        if a.stamp:
            with open(os.path.join(a.out_dir, "CustomAction.idt"), "w", encoding="ascii", newline="") as f:
                f.write(custom_action_idt(a.stamp))
    print("%s: %d files" % (a.what, len(files)))


if __name__ == "__main__":
    main()
