#!/usr/bin/env python3
"""Zips the skin into "Vexanor.ui": the XML sources under "xml\\" and the drawn pictures,
with fixed dates so every build gives the same bytes."""
import os
import sys
import zipfile


def add_tree(archive, folder, prefix):
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files):
            if name.startswith("."):
                continue  # the build's own marks, such as "pictures\.done"
            path = os.path.join(root, name)
            relative = os.path.relpath(path, folder).replace(os.sep, "\\")
            info = zipfile.ZipInfo(prefix + relative, date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                archive.writestr(info, f.read())


def main(xml_folder, pictures_folder, out):
    temporary = out + ".tmp"
    with zipfile.ZipFile(temporary, "w") as archive:
        add_tree(archive, xml_folder, "xml\\")
        add_tree(archive, pictures_folder, "")
    os.replace(temporary, out)


if __name__ == "__main__":
    main(*sys.argv[1:4])
