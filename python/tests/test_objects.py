"""Devices, tables, paths and the life of the objects Python holds."""
import gc
import uuid

import pytest

import korutil


def test_device_fields(plant):
    pump = plant.devices[0]
    assert (pump.name, pump.project, pump.instance, pump.info) == ("Pump", "Plant1", "P-101", "main pump")
    assert pump.guid == uuid.UUID("1a2b3c4d-5e6f-7081-92a3-b4c5d6e7f809")
    assert (pump.flags, pump.address, pump.dwords) == (5, 0x100, 4)
    assert pump.label == "Pump[Plant1:P-101]"
    assert repr(pump) == "<korutil.Device Pump[Plant1:P-101], 10 parameters>"
    pump.guid = "{00000000-0000-0000-0000-000000000001}"
    assert pump.guid == uuid.UUID(int=1)
    pump.guid = None
    assert pump.guid is None
    with pytest.raises(ValueError, match="not a GUID"):
        pump.guid = "{1234}"
    pump.flags = 0xFFFFFFFF
    assert pump.flags == 0xFFFFFFFF
    with pytest.raises(ValueError):
        pump.address = -1
    with pytest.raises(ValueError):
        pump.dwords = 2**32
    pump.instance = None
    assert pump.instance == "" and pump.label == "Pump[Plant1:]"


def test_parameters_by_index_name_and_id(plant):
    params = plant.devices[1].parameters
    assert len(params) == 10
    assert params[0] == params["speed"] == params["#1"] == params[-10]
    assert params[0] != params[1]
    assert [p.name for p in params][:3] == ["Speed", "Gain", "Flow"]
    assert "Speed" in params and "#10" in params and "Nope" not in params and "#99" not in params
    for bad in ("Nope", "#99", "#x"):
        with pytest.raises(KeyError):
            params[bad]
    with pytest.raises(IndexError):
        params[10]
    with pytest.raises(TypeError):
        params[1.0]


def test_devices_list_and_names(plant):
    devices = plant.devices
    assert len(devices) == len(plant) == 2
    assert [d.instance for d in devices] == [d.instance for d in plant] == ["P-101", "P-102"]
    assert devices[0] in devices and "pump" in devices and "Valve" not in devices
    with pytest.raises(LookupError, match="names 2 devices: Pump\\[Plant1:P-101\\], Pump\\[Plant1:P-102\\]"):
        devices["Pump"]
    with pytest.raises(KeyError):
        devices["Valve"]
    with pytest.raises(IndexError):
        devices[2]
    sensors = devices[0].parameters["Sensors"].table
    assert repr(sensors) == "<korutil.Devices, 2 devices>"
    assert sensors[1].instance == "S-2"


def test_paths_find_parameters_and_refuse_ambiguity(plant):
    assert plant.find("Pump[P-102]/Speed").value == 1500
    assert plant.find("Pump[Plant1:P-101]/#7").name == "Enabled"
    assert plant.find("Pump[P-101]/Sensors/Sensor[S-2]/Enabled").value is False
    with pytest.raises(LookupError, match="Pump\\[Plant1:P-102\\]/Sensors/Sensor\\[S-1\\]"):
        plant.find("Sensor[S-1]/Enabled")  # looked for at every depth: one under each pump
    with pytest.raises(LookupError, match="matches 2 devices: Pump\\[Plant1:P-101\\], Pump\\[Plant1:P-102\\]"):
        plant.find("Pump/Speed")
    with pytest.raises(LookupError, match="no parameter \"Nope\""):
        plant.find("Pump[P-101]/Nope")
    with pytest.raises(LookupError):
        plant.find("Valve/Speed")
    with pytest.raises(ValueError):
        plant.find("")
    assert "Pump[P-101]/Speed" in plant and "Pump/Speed" not in plant and "" not in plant


def test_walk_visits_nested_devices_with_their_paths(plant):
    paths = [path for path, _ in plant.walk()]
    assert paths == ["Pump[Plant1:P-101]", "Pump[Plant1:P-101]/Sensors/Sensor[S-1]",
                     "Pump[Plant1:P-101]/Sensors/Sensor[S-2]", "Pump[Plant1:P-102]",
                     "Pump[Plant1:P-102]/Sensors/Sensor[S-1]", "Pump[Plant1:P-102]/Sensors/Sensor[S-2]"]
    assert all(isinstance(d, korutil.Device) for _, d in plant.walk())


def test_a_device_outlives_its_catalogue():
    from conftest import build_plant
    pump = build_plant().devices[1]
    sensors = pump.parameters["Sensors"].table
    gc.collect()
    assert pump.instance == "P-102" and sensors[1].parameters[0].value is False
    pump.parameters["Speed"].value = 10
    assert pump.parameters["Speed"].value == 10


def test_a_parameter_outlives_its_removed_device(plant):
    pump = plant.devices[0]
    speed = pump.parameters["Speed"]
    sensor = pump.parameters["Sensors"].table[0]
    del plant.devices[0]
    assert len(plant) == 1 and pump not in plant.devices
    del pump
    gc.collect()
    assert speed.value == 1500 and sensor.instance == "S-1"
    speed.value = 20
    assert speed.value == 20
    # The catalogue no longer holds it.
    assert plant.find("Pump/Speed").value == 1500


def test_remove_and_append_copy_devices(plant):
    other = korutil.Catalogue()
    copy = other.devices.append(plant.devices[0])
    assert copy != plant.devices[0] and copy.label == plant.devices[0].label
    copy.parameters["Speed"].value = 1
    assert plant.devices[0].parameters["Speed"].value == 1500
    nested = plant.devices[1].parameters["Sensors"].table
    s2 = nested[1]
    nested.remove(nested[0])
    assert len(nested) == 1 and nested[0] == s2
    with pytest.raises(ValueError):
        nested.remove(copy)
    assert [p for p, _ in plant.walk()][-1] == "Pump[Plant1:P-102]/Sensors/Sensor[S-2]"


def test_nested_tables_are_built_through_their_parameter():
    cat = korutil.Catalogue()
    rack = cat.add_device("Rack")
    slots = rack.add_parameter(1, "Slots", korutil.ParameterType.DEVICETABLE)
    card = slots.table.add_device("Card", None, "1")
    card.add_parameter(1, "Ports", "DEVICETABLE").table.add_device("Port", None, "A").add_parameter(
        1, "Speed", "UDINT", 100)
    assert cat.find("Rack/Slots/Card[1]/Ports/Port[A]/Speed").value == 100
    assert cat.find("Port/Speed").value == 100  # the first device is looked for at every depth
    assert slots.value == 0
    slots.table.add_device("Card", None, "2")
    slots.value = 1
    assert slots.value == 1 and slots.text == "1"
    assert korutil.diff(cat, korutil.load(cat.to_bytes())) == []


def test_a_code_page_other_than_cp1252():
    cat = korutil.Catalogue(codepage="utf8")
    dev = cat.add_device("Gerät 日本")
    assert korutil.load(cat.to_bytes(), codepage="utf8").devices[0].name == "Gerät 日本"
    # The same bytes read as cp1252 are other characters, not an error.
    assert korutil.load(cat.to_bytes()).devices[0].name == "Gerät 日本".encode().decode("cp1252")
    assert dev.name == "Gerät 日本"
    with pytest.raises(ValueError, match="unknown code page"):
        korutil.Catalogue(codepage="ebcdic")


def test_repr_shows_the_object(tmp_path, plant):
    assert repr(plant) == "<korutil.Catalogue, 2 devices, native byte order, plain>"
    path = tmp_path / "p.bin"
    plant.save(path, swap=True)
    assert repr(plant) == f"<korutil.Catalogue {str(path)!r}, 2 devices, swapped byte order, plain>"
    assert repr(plant.find("Pump[P-101]/Mode")) == "<korutil.Parameter #6 'Mode' ENUM = 'Auto'>"


def test_a_device_appended_into_its_own_table_is_a_copy_of_it_before():
    cat = korutil.Catalogue()
    rack = cat.add_device("Rack")
    slots = rack.add_parameter(1, "Slots", "DEVICETABLE").table
    slots.add_device("Card")
    inner = slots.append(rack)
    assert len(slots) == 2 and len(inner.parameters["Slots"].table) == 1
    assert [p for p, _ in cat.walk()] == ["Rack", "Rack/Slots/Card", "Rack/Slots/Rack",
                                          "Rack/Slots/Rack/Slots/Card"]
    assert korutil.diff(cat, korutil.load(cat.to_bytes())) == []
