#!/usr/bin/env python3
"""Finishes a page that emscripten wrote: puts the style sheet inside it,
writes the version and the commit it was built from where the page shows
them, and lets its Content-Security-Policy run exactly the scripts it holds
(by their SHA-256), so the one file works from disk and runs nothing else.
Usage: seal_page.py LINKED.html STYLE.css OUTPUT.html VERSION [COMMIT]
An empty or missing COMMIT says that the page was built from no recorded
commit (a local build)."""
import base64
import os
import hashlib
import re
import sys


NO_COMMIT = 'none recorded (a local build)'


def main(linked, style, output, version, commit=''):
    with open(linked, encoding='utf-8') as page_file:
        page = page_file.read()
    with open(style, encoding='utf-8') as style_file:
        css = style_file.read()
    for placeholder in ('/* PAGE_CSS */', 'PAGE_SCRIPT_HASHES'):
        if page.count(placeholder) != 1:
            sys.exit(f'{linked}: expected {placeholder} once')
    page = page.replace('/* PAGE_CSS */', css)
    if commit and not re.fullmatch(r'[0-9a-f]{40}', commit):
        sys.exit(f'{commit}: expected the 40 hexadecimal digits of a commit')
    # Pages without the edition line (the benchmark page) take neither.
    for placeholder, text in (('PAGE_VERSION', version), ('PAGE_COMMIT', commit or NO_COMMIT)):
        if page.count(placeholder) > 1:
            sys.exit(f'{linked}: expected {placeholder} at most once')
        page = page.replace(placeholder, text)
    scripts = re.findall(r'<script>(.*?)</script>', page, flags=re.DOTALL)
    if not scripts or re.search(r'<script\s[^>]*src=', page):
        sys.exit(f'{linked}: expected inline scripts only')
    hashes = ' '.join(
        "'sha256-" + base64.b64encode(hashlib.sha256(script.encode('utf-8')).digest()).decode() +
        "'" for script in scripts)
    page = page.replace('PAGE_SCRIPT_HASHES', hashes)
    # Written whole under another name, then moved into place.
    with open(output + '.part', 'w', encoding='utf-8') as out:
        out.write(page)
    os.replace(output + '.part', output)


if __name__ == '__main__':
    if len(sys.argv) not in (5, 6):
        sys.exit(__doc__)
    main(*sys.argv[1:])
