"""The README's Python example is demo/catalogue_example.py, and it runs as shown."""
import os
import pathlib
import subprocess
import sys

import korutil

ROOT = pathlib.Path(__file__).resolve().parents[2]
EXAMPLE = ROOT / "demo" / "catalogue_example.py"


def test_readme_shows_the_example_as_it_is():
    readme = (ROOT / "README.md").read_text(encoding="utf-8").replace("\r", "")
    assert "```python\n" + EXAMPLE.read_text(encoding="utf-8") + "```\n" in readme


def test_example_runs_and_korutil_reads_its_file(tmp_path, tool):
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.abspath(korutil.__file__)))
    done = subprocess.run([sys.executable, str(EXAMPLE)], cwd=tmp_path, capture_output=True, env=env)
    assert done.returncode == 0, done.stderr.decode()
    assert done.stdout.decode().splitlines() == [
        "refused: 5000 is out of range (0..3000); clamp=True stores the nearest value",
        "Pump[Plant1:P-102]/Speed: value 1500 -> 2400",
        "Pump[Plant1:P-103]/Ramp: value 2000ms -> 5000ms",
    ]
    assert tool("get", tmp_path / "pumps.bin", "Pump[P-102]/Speed").stdout == b"2400\n"
    assert len(korutil.load(tmp_path / "pumps.bin")) == 3
