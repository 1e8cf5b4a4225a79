#!/usr/bin/env bash
# Runs the Python binding's tests against the terminal simulator.
# Usage: run_tests.sh LIBRARY TERMSIM [PYTEST ARGUMENTS...]
# Exit 77 (skipped) when no Python 3 with pytest is installed (scripts/setup.sh installs
# Debian's python3-pytest).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
library=$(realpath "$1")
termsim=$(realpath "$2")
shift 2

# The first python3 on PATH may be another installation than Debian's, without pytest.
python=""
for candidate in python3 /usr/bin/python3; do
    if command -v "$candidate" >/dev/null && "$candidate" -c 'import pytest' 2>/dev/null; then
        python=$candidate
        break
    fi
done
if [ -z "$python" ]; then
    echo "SKIPPED: no python3 with pytest (Debian package python3-pytest)"
    exit 77
fi

export TERMLINK_LIBRARY="$library" TERMSIM="$termsim" PYTHONDONTWRITEBYTECODE=1
# Messages are compared as text: the output must not depend on the caller's locale.
export PYTHONIOENCODING=utf-8
cd "$here" && exec "$python" -m pytest -p no:cacheprovider -q "$@" tests
