#!/usr/bin/env bash
# Runs the Python binding's tests against the terminal simulator.
# Usage: run_tests.sh LIBRARY TERMSIM [PYTEST ARGUMENTS...]
# Exit 77 (skipped) when no Python 3 with pytest is installed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
TERMLINK_LIBRARY=$(realpath "$1")
TERMSIM=$(realpath "$2")
export TERMLINK_LIBRARY TERMSIM
shift 2
exec "$here/../testing/run_pytest.sh" "$here" "$@" tests
