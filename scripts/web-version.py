#!/usr/bin/env python3
"""Gives the web page's site in SITE (build/web/page) its build's version.

The version is computed from every file's contents. index.html names each file of the site
with it (Quellmar.js?v=VERSION), so a page asks for the files of its own build, and the
service worker gets the version and each file's SHA-256, the set it keeps for playing
offline (see platform/web/page/service-worker.js). Runs again over a site it has already
versioned (a changed copy), putting the new version in place of the old:

    python3 scripts/web-version.py SITE
"""

import hashlib
import os
import re
import sys

WORKER = 'service-worker.js'
TAGGED = re.compile(r'\b(src|href)="([^"?#/:]+)(\?v=[0-9a-f]*)?"')


def version_site(site):
    def read(name):
        with open(os.path.join(site, name), 'rb') as f:
            return f.read()

    def write(name, text):
        with open(os.path.join(site, name), 'w', encoding='utf-8', newline='') as f:
            f.write(text)

    names = sorted(n for n in os.listdir(site) if n != WORKER)
    page = TAGGED.sub(r'\1="\2"', read('index.html').decode('utf-8'))
    write('index.html', page)
    sums = {n: hashlib.sha256(read(n)).hexdigest() for n in names}
    listing = ''.join('%s %s\n' % (n, sums[n]) for n in names)
    version = hashlib.sha256(listing.encode()).hexdigest()[:16]

    def tag(match):
        if match.group(2) not in sums:
            return match.group(0)
        return '%s="%s?v=%s"' % (match.group(1), match.group(2), version)

    page = TAGGED.sub(tag, page)
    write('index.html', page)
    sums['index.html'] = hashlib.sha256(page.encode('utf-8')).hexdigest()

    code = read(WORKER).decode('utf-8')
    files = ''.join('\n  %r: %r,' % (n, sums[n]) for n in names)
    for pattern, line in ((r"^const version = '[0-9a-z]*';$", "const version = '%s';" % version),
                          (r'^const files = \{[^}]*\};$', 'const files = {%s\n};' % files)):
        code, count = re.subn(pattern, lambda _: line, code, flags=re.M)
        if count != 1:
            sys.exit('%s: no line to fill for %s' % (WORKER, pattern))
    write(WORKER, code)
    return version


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    print(version_site(sys.argv[1]))


if __name__ == '__main__':
    main()
