"""The example at the top of the README (example.py, and examples/example.py in the SDK
archives) runs as written against a USB terminal."""

import os
import re
import subprocess
import sys

from conftest import BINDING


def test_the_readme_example(usb, tmp_path):
    readme = (BINDING / "README.md").read_text(encoding="utf-8")
    example = re.search(r"```python\n(.*?)```", readme, re.S).group(1)
    assert example == (BINDING / "example.py").read_text(encoding="utf-8"), "the README shows example.py as it is"
    (tmp_path / "readings.dbf").write_bytes(b"r" * 2000)
    environment = dict(os.environ, PYTHONPATH=str(BINDING), PYTHONDONTWRITEBYTECODE="1", PYTHONIOENCODING="utf-8")
    result = subprocess.run(
        [sys.executable, "-c", example], env=environment, cwd=tmp_path, capture_output=True, text=True,
        encoding="utf-8", timeout=60,
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == [
        "0%",
        "51%",
        "100%",
        "1 2000 2024-06-01 08:00:00 readings.dbf",
        "-100 InvalidParameter 无效的参数",
    ]
    assert (tmp_path / "copy.dbf").read_bytes() == b"r" * 2000
