"""Shared fixtures: a catalogue with every kind of parameter, and the korutil program."""
import os
import subprocess
import uuid

import pytest

import korutil

PUMP_GUID = uuid.UUID("1a2b3c4d-5e6f-7081-92a3-b4c5d6e7f809")


def build_plant():
    """Two pumps of one name (told apart by instance), each with every kind of parameter,
    and a nested table of sensors."""
    cat = korutil.Catalogue()
    for number, instance in enumerate(["P-101", "P-102"]):
        pump = cat.add_device("Pump", "Plant1", instance, info="main pump",
                              guid=uuid.UUID(int=PUMP_GUID.int + number), flags=5,
                              address=0x100 + number, dwords=4)
        pump.add_parameter(1, "Speed", "SUBRANGE", 1500, lower=0, upper=3000, comment="rpm")
        pump.add_parameter(2, "Gain", "REAL", 0.5)
        pump.add_parameter(3, "Flow", "LREAL", 12.25)
        pump.add_parameter(4, "Stroke", "TIME", 1000)
        pump.add_parameter(5, "Tag", "STRING", "Pumpe é")
        pump.add_parameter(6, "Mode", "ENUM", "Auto", entries=["Off", "Auto", (10, "Manual")])
        pump.add_parameter(7, "Enabled", "BOOL", True)
        pump.add_parameter(8, "Offset", "SINT", -5)
        pump.add_parameter(9, "Limit", "SUBRANGE_REAL", 1.5, lower=0.0, upper=2.0)
        sensors = pump.add_parameter(10, "Sensors", "DEVICETABLE")
        for s in ("S-1", "S-2"):
            sensor = sensors.table.add_device("Sensor", None, s)
            sensor.add_parameter(1, "Enabled", "BOOL", s == "S-1")
    return cat


@pytest.fixture
def plant():
    return build_plant()


@pytest.fixture
def tool():
    """Runs the korutil program; returns the completed process."""
    path = os.environ.get("KORUTIL_TOOL")
    if not path:
        pytest.fail("KORUTIL_TOOL names no korutil program (the test command sets it)")

    def run(*args, check=True):
        done = subprocess.run([path, *map(str, args)], capture_output=True)
        if check and done.returncode != 0:
            raise AssertionError(f"korutil {args} failed: {done.stderr.decode()}")
        return done

    return run
