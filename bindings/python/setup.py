"""Wheels that bundle the termlink library: the package's metadata is in pyproject.toml.

A wheel holding termlink.dll or libtermlink.so.0 runs on one platform only. build_wheels.sh
names it in TERMLINK_WHEEL_PLATFORM (win32, win_amd64, linux_x86_64): the package then counts
as one with a native part, installed where such packages go, and the wheel is tagged
py3-none-<platform>: any Python 3 of that platform, since the library is loaded through
ctypes rather than built against one Python. Without the variable it is the pure package.
"""

import os

from setuptools import Distribution, setup

PLATFORM = os.environ.get("TERMLINK_WHEEL_PLATFORM")
options = {}

if PLATFORM:
    from wheel.bdist_wheel import bdist_wheel

    class WithLibrary(Distribution):
        def has_ext_modules(self):
            return True

    class PlatformWheel(bdist_wheel):
        def get_tag(self):
            return "py3", "none", PLATFORM

    options = {"distclass": WithLibrary, "cmdclass": {"bdist_wheel": PlatformWheel}}

setup(**options)
