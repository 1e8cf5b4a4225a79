#!/usr/bin/env bash
# Runs pytest on one folder of tests with the first Python 3 that has pytest.
# Usage: run_pytest.sh FOLDER [PYTEST ARGUMENTS...]
# Exit 77 (skipped) when no Python 3 with pytest is installed (scripts/setup.sh installs
# Debian's python3-pytest).
set -uo pipefail
folder=$1
shift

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

# No byte code or cache folders in the source tree; output independent of the locale.
export PYTHONDONTWRITEBYTECODE=1 PYTHONIOENCODING=utf-8
cd "$folder" && exec "$python" -m pytest -p no:cacheprovider -q "$@"
