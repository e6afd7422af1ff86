"""JSON, diff and ping, against the korutil program; bad input never crashes."""
import json
import random
import re

import pytest

import korutil


def test_json_round_trip_is_exact(plant):
    text = korutil.to_json(plant)
    assert text.endswith("}\n") and json.loads(text)["devices"][0]["name"] == "Pump"
    again = korutil.from_json(text)
    assert again.to_bytes() == plant.to_bytes()
    assert korutil.from_json(text.encode("utf-8")).to_bytes() == plant.to_bytes()
    assert korutil.to_json(again) == text


@pytest.mark.parametrize("text, message", [
    ("{", "the JSON text is not valid JSON"),
    ('{"devices": [{"name": 5}]}', "the JSON text: devices[0].name"),
    ('{"devices": [{"parameters": [{"id": 1, "type": "SINT", "value": 300}]}]}',
     "value: 300 is out of range (SINT: -128..127)"),
    ('{"devices": [1e400]}', "beyond the range of a double"),
])
def test_bad_json_raises_format_error_naming_the_place(text, message):
    with pytest.raises(korutil.FormatError, match=re.escape(message)):
        korutil.from_json(text)


def test_utf16_json_is_refused_by_name(plant):
    with pytest.raises(korutil.FormatError, match="UTF-16"):
        korutil.from_json(korutil.to_json(plant).encode("utf-16"))
    with pytest.raises(TypeError):
        korutil.from_json(5)


def test_diff_lists_the_same_changes_as_korutil_diff(tmp_path, plant, tool):
    before = tmp_path / "before.bin"
    plant.save(before)
    after = korutil.load(before)
    after.find("Pump[P-101]/Speed").value = 2000
    after.find("Pump[P-102]/Mode").value = "Manual"
    after.devices[1].address = 0x200
    after.devices[0].parameters["Sensors"].table.add_device("Sensor", None, "S-3")
    del after.devices[1].parameters["Sensors"].table[0]
    after.save(tmp_path / "after.bin")
    changes = korutil.diff(plant, after)
    done = tool("diff", before, tmp_path / "after.bin", check=False)
    assert done.returncode == 1
    assert [str(c) for c in changes] == done.stdout.decode("utf-8").splitlines()
    assert len(changes) == 5
    speed = next(c for c in changes if c.path == "Pump[Plant1:P-101]/Speed")
    assert (speed.change, speed.old, speed.new) == ("value", "1500", "2000")
    # Paths are read as korutil.load reads them.
    assert korutil.diff(before, tmp_path / "after.bin") == changes
    assert korutil.diff(plant, before) == []


def test_ping_gives_a_round_trip_or_none():
    # Whether ICMP may be sent here depends on the machine; a name that cannot resolve
    # never answers.
    assert korutil.ping("no-such-host.invalid") is None
    loopback = korutil.ping("127.0.0.1")
    assert loopback is None or (isinstance(loopback, int) and loopback >= 0)


def test_damaged_images_raise_and_never_crash(plant):
    data = bytearray(plant.to_bytes(swap=True, encoded=True))
    rng = random.Random(15)
    refused = 0
    for _ in range(400):
        damaged = bytearray(data)
        for _ in range(rng.randint(1, 4)):
            damaged[rng.randrange(len(damaged))] = rng.randrange(256)
        damaged = damaged[: rng.randint(0, len(damaged))] if rng.random() < 0.3 else damaged
        try:
            cat = korutil.load(bytes(damaged))
        except korutil.FormatError:
            refused += 1
            continue
        # What loads is a whole catalogue: every object in it can be read and written out.
        for _, device in cat.walk():
            for parameter in device.parameters:
                try:
                    repr(parameter), parameter.text, parameter.value
                except ValueError:
                    pass  # a text not valid in the code page (not with cp1252) or no parameter
        korutil.load(cat.to_bytes())
    assert refused > 0
