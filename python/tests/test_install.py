"""cmake --install puts the module where the README says, and it runs from there."""
import os
import subprocess
import sys

import pytest


def test_installed_module_imports_and_finds_the_installed_library(tmp_path):
    build = os.environ.get("KORUTIL_BUILD_DIR")
    if not build:
        pytest.fail("KORUTIL_BUILD_DIR names no build folder (the test command sets it)")
    prefix = tmp_path / "prefix"
    subprocess.run(["cmake", "--install", build, "--prefix", str(prefix)], check=True,
                   capture_output=True)
    site = prefix / "lib" / "python3" / "dist-packages"
    assert (site / "korutil.pyi").is_file()
    env = dict(os.environ, PYTHONPATH=str(site))
    env.pop("LD_LIBRARY_PATH", None)
    script = ("import korutil, sys; c = korutil.Catalogue(); c.add_device('Pump'); "
              "print(korutil.__file__); print(len(korutil.load(c.to_bytes())))")
    done = subprocess.run([sys.executable, "-c", script], cwd=tmp_path, env=env,
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    module, count = done.stdout.splitlines()
    assert module.startswith(str(site) + os.sep) and count == "1"
