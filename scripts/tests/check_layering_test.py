#!/usr/bin/env python3
"""The layering check on small checkouts: each case a tree and the line the check must print."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'check-layering')


def make_checkout(root, folders, files):
    """A checkout whose CMakeLists.txt lists folders; files maps a path to its text."""
    with open(os.path.join(root, 'CMakeLists.txt'), 'w', encoding='utf-8') as cmake:
        cmake.write('set(CORVANE_LIBRARY_FOLDERS\n' + ''.join(f'    {folder}\n' for folder in folders) + ')\n')
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), 'w', encoding='utf-8') as out:
            out.write(text)


def library(name, links=''):
    return f'corvane_library({name} SOURCES {name.capitalize()}.h PUBLIC {links})\n'


GOOD_FOLDERS = ['1_base/core', '1_base/os', '2_top/app']
GOOD_FILES = {
    '1_base/core/CMakeLists.txt': library('core'),
    '1_base/core/Core.h': '#pragma once\n',
    '1_base/os/CMakeLists.txt': library('os', 'corvane::core'),
    '1_base/os/Os.h': '#include "core/Core.h"\n',
    '2_top/app/CMakeLists.txt': library('app', 'corvane::os'),
    '2_top/app/App.h': '#include "os/Os.h"\n',
}


def good_with(changes):
    return {**GOOD_FILES, **changes}


CASES = [
    ('a tree in bands', GOOD_FOLDERS, GOOD_FILES, None),
    ('an upward include', GOOD_FOLDERS, good_with({'1_base/os/Os.h': '#include "app/App.h"\n'}),
     '1_base/os/Os.h:1: 1_base/os includes "app/App.h" of 2_top/app, which is above it'),
    ('an upward link', GOOD_FOLDERS, good_with({'1_base/core/CMakeLists.txt': library('core', 'corvane::app')}),
     '1_base/core/CMakeLists.txt: core links app of 2_top/app, which is above it'),
    ('a library inside another', GOOD_FOLDERS + ['2_top/app/plugin'],
     good_with({'2_top/app/plugin/CMakeLists.txt': library('plugin', 'corvane::app'), '2_top/app/plugin/Plugin.h': ''}),
     '2_top/app/plugin: a library inside the folder of the library 2_top/app'),
    ('a library outside the groups', ['core', '1_base/os', '2_top/app'],
     good_with({'core/CMakeLists.txt': library('core'), 'core/Core.h': ''}),
     'core: a library folder stands in a group folder at the top of the checkout'),
    ('a group in two bands', ['1_base/core', '2_top/app', '1_base/os'], GOOD_FILES,
     '1_base/: its libraries do not stand in one band of the order (1_base/core, 1_base/os)'),
    ('groups named against the order', ['2_top/core', '2_top/os', '1_base/app'],
     {'2_top/core/CMakeLists.txt': library('core'), '2_top/core/Core.h': '',
      '2_top/os/CMakeLists.txt': library('os', 'corvane::core'), '2_top/os/Os.h': '#include "core/Core.h"\n',
      '1_base/app/CMakeLists.txt': library('app', 'corvane::os'), '1_base/app/App.h': '#include "os/Os.h"\n'},
     'the group folders sort as 1_base, 2_top but their bands stand as 2_top, 1_base'),
    ('a library folder not in the list', ['1_base/core', '2_top/app'], GOOD_FILES,
     '1_base/os/CMakeLists.txt: the library folder has no place in CORVANE_LIBRARY_FOLDERS'),
]


class CheckLayeringTest(unittest.TestCase):
    def test_cases(self):
        for name, folders, files, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                make_checkout(root, folders, files)
                run = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
                if expected is None:
                    self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                else:
                    self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                    self.assertIn(expected, run.stdout)


if __name__ == '__main__':
    unittest.main()
