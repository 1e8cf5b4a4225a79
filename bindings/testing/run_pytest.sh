#!/usr/bin/env bash
# Runs pytest on one folder of tests with the first Python 3 that has pytest.
# Usage: run_pytest.sh FOLDER [PYTEST ARGUMENTS...]
# Exit 77 (skipped) when no Python 3 with pytest is installed (scripts/setup.sh installs
# Debian's python3-pytest).
set -uo pipefail
folder=$1
shift

source "$(dirname "$0")/find_python.sh"
python=$(find_python pytest)
if [ -z "$python" ]; then
    echo "SKIPPED: no python3 with pytest (Debian package python3-pytest)"
    exit 77
fi

# No byte code or cache folders in the source tree; output independent of the locale.
export PYTHONDONTWRITEBYTECODE=1 PYTHONIOENCODING=utf-8
cd "$folder" && exec "$python" -m pytest -p no:cacheprovider -q "$@"
