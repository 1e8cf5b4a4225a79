# Sourced by the bindings' scripts: find_python MODULE... prints the first Python 3 that imports
# every MODULE, or nothing. The first python3 on PATH may be another installation than Debian's
# (where scripts/setup.sh installs pytest, setuptools, wheel, venv), so /usr/bin/python3 is
# tried after it.
find_python() {
    local candidate modules
    modules=$(IFS=,; echo "$*")
    for candidate in python3 /usr/bin/python3; do
        if command -v "$candidate" >/dev/null && "$candidate" -c "import $modules" 2>/dev/null; then
            echo "$candidate"
            return
        fi
    done
}
