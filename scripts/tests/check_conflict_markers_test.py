#!/usr/bin/env python3
"""The conflict-marker check on small git checkouts: each case a tree and the lines the check must
print, or none."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'check-conflict-markers')

# Git of the test's own: no configuration of the machine or the user reaches it, nor a checkout
# that holds the temporary folder.
GIT_ENVIRONMENT = {**os.environ, 'GIT_CONFIG_NOSYSTEM': '1', 'GIT_CONFIG_GLOBAL': os.devnull,
                   'GIT_CEILING_DIRECTORIES': os.path.realpath(tempfile.gettempdir()),
                   'GIT_AUTHOR_NAME': 'test', 'GIT_AUTHOR_EMAIL': 'test@example.com',
                   'GIT_COMMITTER_NAME': 'test', 'GIT_COMMITTER_EMAIL': 'test@example.com'}

MERGED = 'one\n<<<<<<< HEAD\nours\n=======\ntheirs\n>>>>>>> other\ntwo\n'
MERGED_LINES = ['README.md:2: a conflict marker: <<<<<<< HEAD', 'README.md:4: a conflict marker: =======',
                'README.md:6: a conflict marker: >>>>>>> other']


def git(root, *arguments):
    subprocess.run(['git', '-C', root, *arguments], check=True, capture_output=True, env=GIT_ENVIRONMENT)


def write(root, files):
    for path, content in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)) or root, exist_ok=True)
        with open(os.path.join(root, path), 'wb') as out:
            out.write(content.encode() if isinstance(content, str) else content)


def make_checkout(root, committed, changed=None, untracked=None):
    """A checkout with the files committed, then the changed ones written over them and the
    untracked ones beside them."""
    git(root, 'init', '-q')
    write(root, committed)
    git(root, 'add', '-A')
    git(root, 'commit', '-q', '-m', 'files')
    write(root, changed or {})
    write(root, untracked or {})


CASES = [
    ('a clean tree', {'README.md': 'text\n', 'a/b.cpp': 'int x;\n'}, None, None, []),
    ('markers committed', {'README.md': MERGED}, None, None, MERGED_LINES),
    ('markers of diff3 style and without labels', {'a/b.cpp': '<<<<<<<\nx\n|||||||\ny\n=======\nz\n>>>>>>>\n'},
     None, None,
     ['a/b.cpp:1: a conflict marker: <<<<<<<', 'a/b.cpp:3: a conflict marker: |||||||',
      'a/b.cpp:5: a conflict marker: =======', 'a/b.cpp:7: a conflict marker: >>>>>>>']),
    ('markers in a tracked file not yet committed', {'README.md': 'text\n'}, {'README.md': MERGED}, None,
     MERGED_LINES),
    ('lines that are no whole markers',
     {'doc.md': 'Heading\n========\n<<<<<<<< eight\n  >>>>>>> indented\n=======x\n<<<<<< six\n'}, None, None, []),
    ('whitespace errors alone', {'a.txt': 'trailing blank \n\ttab \n\n\n'}, None, None, []),
    ('markers in an untracked file', {'README.md': 'text\n'}, None, {'notes.txt': MERGED}, []),
    ('markers in a binary file', {'data.bin': b'\0\1<<<<<<< HEAD\n=======\n>>>>>>> x\n'}, None, None, []),
    ('a test file whose attributes give a longer marker',
     {'.gitattributes': 'tests/data/*.txt conflict-marker-size=32\n', 'tests/data/merge.txt': MERGED}, None, None,
     []),
]


class CheckConflictMarkersTest(unittest.TestCase):
    def run_check(self, root):
        return subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True, env=GIT_ENVIRONMENT)

    def test_cases(self):
        for name, committed, changed, untracked, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                make_checkout(root, committed, changed, untracked)
                run = self.run_check(root)
                printed = [line for line in run.stdout.splitlines() if not line.startswith('check-conflict-markers:')]
                self.assertEqual(printed, expected, run.stdout + run.stderr)
                self.assertEqual(run.returncode, 1 if expected else 0, run.stdout + run.stderr)

    def test_a_merge_under_way(self):
        with tempfile.TemporaryDirectory() as root:
            make_checkout(root, {'README.md': 'one\nbase\ntwo\n'})
            git(root, 'checkout', '-q', '-b', 'other')
            write(root, {'README.md': 'one\ntheirs\ntwo\n'})
            git(root, 'commit', '-q', '-a', '-m', 'theirs')
            git(root, 'checkout', '-q', '-')
            write(root, {'README.md': 'one\nours\ntwo\n'})
            git(root, 'commit', '-q', '-a', '-m', 'ours')
            merge = subprocess.run(['git', '-C', root, 'merge', '-q', 'other'], capture_output=True,
                                   env=GIT_ENVIRONMENT)
            self.assertNotEqual(merge.returncode, 0)
            run = self.run_check(root)
            self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
            self.assertIn('README.md:2: a conflict marker: <<<<<<< HEAD', run.stdout)

    def test_no_checkout(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, {'README.md': MERGED})
            run = self.run_check(root)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            self.assertIn('no git checkout', run.stdout)


if __name__ == '__main__':
    unittest.main()
