#!/usr/bin/env python3
"""Writes the English captions of the window's tables (the TableCaption
context of the English catalogue) as C++ pairs {source, English}, so the
page shows the same words as the window does in English.
Usage: table_captions.py CATALOGUE.ts OUTPUT.inc"""
import json
import sys
import xml.etree.ElementTree as ElementTree


def main(catalogue, output):
    pairs = []
    for context in ElementTree.parse(catalogue).getroot().iter('context'):
        if context.findtext('name') != 'TableCaption':
            continue
        for message in context.iter('message'):
            source = message.findtext('source') or ''
            english = message.findtext('translation') or ''
            if source and english:
                pairs.append((source, english))
    if not pairs:
        sys.exit(f'{catalogue}: no TableCaption texts')
    quote = lambda text: json.dumps(text, ensure_ascii=False)
    lines = [f'{{{quote(source)}, {quote(english)}}},' for source, english in pairs]
    text = '// Written by web/table_captions.py from ' + catalogue.split('/')[-1] + '.\n'
    text += '\n'.join(lines) + '\n'
    # Written only when it changes, so nothing rebuilds for nothing.
    try:
        with open(output, encoding='utf-8') as old:
            if old.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(output, 'w', encoding='utf-8') as new:
        new.write(text)


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
