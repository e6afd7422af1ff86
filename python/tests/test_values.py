"""Parameters: types, exact values, strict edits and checked assignment."""
import math
import struct

import pytest

import korutil
from korutil import ParameterType as T


def one(type_, value=None, **kw):
    cat = korutil.Catalogue()
    return cat.add_device("D").add_parameter(1, "P", type_, value, **kw)


def test_type_is_an_int_enum_of_the_codes():
    assert T.DINT == 4 and T.DEVICETABLE == 19 and len(T) == 20
    p = one(T.UDINT)
    assert p.type is T.UDINT and isinstance(p.type, int)
    assert one("lreal").type is T.LREAL and one(16).type is T.USINT


@pytest.mark.parametrize("type_, value, python, text", [
    ("BOOL", True, True, "True"),
    ("SINT", -128, -128, "-128"),
    ("INT", 32767, 32767, "32767"),
    ("DINT", -2147483648, -2147483648, "-2147483648"),
    ("BYTE", 255, 255, "16#FF"),
    ("WORD", 65535, 65535, "16#FFFF"),
    ("DWORD", 4294967295, 4294967295, "16#FFFFFFFF"),
    ("USINT", 200, 200, "200"),
    ("UINT", 60000, 60000, "60000"),
    ("UDINT", 4000000000, 4000000000, "4000000000"),
    ("TIME", 90000, 90000, "90000ms"),
    ("STRING", "Grüße €", "Grüße €", "Grüße €"),
])
def test_values_read_back_as_python_values(type_, value, python, text):
    p = one(type_, value)
    assert p.value == python and type(p.value) is type(python)
    assert p.text == text


def test_real_values_are_the_stored_bits():
    # REAL keeps single precision: the value is the float's exact double, not the 10-digit text.
    p = one("REAL", 0.1)
    assert p.value == struct.unpack("<f", struct.pack("<f", 0.1))[0]
    assert p.text == "0.1000000015"
    q = one("LREAL", 0.1)
    assert q.value == 0.1
    q.value = 1e-300
    assert q.value == 1e-300
    q.value = float("inf")
    assert q.value == math.inf
    r = one("REAL", float("nan"))
    assert math.isnan(r.value)


@pytest.mark.parametrize("type_, value", [
    ("SINT", 128), ("SINT", -129), ("BYTE", -1), ("WORD", 65536), ("DINT", 2**31),
    ("UDINT", 2**32), ("TIME", -1), ("BOOL", 2), ("REAL", 1e39),
])
def test_assignment_out_of_range_is_refused_and_changes_nothing(type_, value):
    p = one(type_)
    before = p.value
    with pytest.raises(ValueError, match="out of range|not a value|takes"):
        p.value = value
    assert p.value == before


@pytest.mark.parametrize("type_, value", [
    ("DINT", 1.5), ("DINT", "12"), ("REAL", "1.5"), ("BOOL", "yes"), ("STRING", 5), ("TIME", 1.0),
])
def test_assignment_of_the_wrong_kind_raises_type_error(type_, value):
    with pytest.raises(TypeError):
        one(type_).value = value


def test_subrange_bounds_and_checks():
    p = one("SUBRANGE", 10, lower=0, upper=3000)
    assert (p.lower, p.upper, p.type_text) == (0, 3000, "(0..3000)")
    with pytest.raises(ValueError, match=r"99999 is out of range \(0..3000\); clamp=True"):
        p.value = 99999
    assert p.value == 10
    r = one("SUBRANGE_LREAL", 1.0, lower=-1.0, upper=2.5)
    assert (r.lower, r.upper) == (-1.0, 2.5)
    with pytest.raises(ValueError):
        r.value = 2.6
    with pytest.raises(ValueError):
        r.value = float("inf")
    assert one("DINT").lower is None and one("DINT").entries is None and one("DINT").table is None
    with pytest.raises(TypeError):
        one("SUBRANGE")  # bounds are needed
    with pytest.raises(TypeError):
        one("DINT", lower=0, upper=1)


# Texts that `korutil set` accepts and refuses, per type: (type, kwargs, text, stored text).
ACCEPTED = [
    ("DINT", {}, "16#FF", "255"),
    ("DWORD", {}, "8#17", "16#0000000F"),
    ("BOOL", {}, "tRuE", "True"),
    ("BOOL", {}, "0", "False"),
    ("TIME", {}, "T#1m30s", "90000ms"),
    ("TIME", {}, "TIME#250ms", "250ms"),
    ("TIME", {}, "1500", "1500ms"),
    ("REAL", {}, "1.5e3", "1500."),
    ("ENUM", {"entries": ["Off", "Auto"]}, "auto", "Auto"),
    ("STRING", {}, "any text", "any text"),
]
REFUSED = [
    ("DINT", {}, "12abc"), ("DINT", {}, "abc"), ("DINT", {}, "1.5"), ("BOOL", {}, "yes"),
    ("BOOL", {}, "on"), ("TIME", {}, "1s"), ("REAL", {}, "1,5"), ("REAL", {}, "1e40"),
    ("ENUM", {"entries": ["Off", "Auto"]}, "Manual"), ("SINT", {}, "300"),
    ("SUBRANGE", {"lower": 0, "upper": 3000}, "99999"),
]


@pytest.mark.parametrize("type_, kw, text, stored", ACCEPTED)
def test_set_accepts_whole_values_of_the_type(type_, kw, text, stored):
    p = one(type_, **kw)
    assert p.set(text) == stored == p.text


def test_set_of_a_binary_number_with_a_sign_is_refused():
    # The IEC based forms take no sign.
    with pytest.raises(ValueError):
        one("DINT").set("-2#101")


@pytest.mark.parametrize("type_, kw, text", REFUSED)
def test_set_refuses_what_is_not_wholly_a_value(type_, kw, text):
    p = one(type_, **kw)
    before = p.text
    with pytest.raises(ValueError) as refused:
        p.set(text)
    assert str(refused.value)  # says what the type takes, or the range
    assert p.text == before


def test_set_with_clamp_stores_the_nearest_value():
    p = one("SUBRANGE", 5, lower=0, upper=3000)
    assert p.set("99999", clamp=True) == "3000"
    assert one("SINT").set("-1000", clamp=True) == "-128"


def test_enumeration_entries_and_values():
    p = one("ENUM", entries=["Off", "Auto", (10, "Manual"), "After"])
    assert p.entries == [(0, "Off"), (1, "Auto"), (10, "Manual"), (11, "After")]
    assert p.value == "Off"  # a new enumeration starts at its first entry
    p.value = "MANUAL"
    assert p.value == "Manual" and p.text == "Manual"
    p.value = 11
    assert p.value == "After"
    with pytest.raises(ValueError, match="not the number of an entry"):
        p.value = 5
    with pytest.raises(ValueError):
        p.value = "Nope"
    assert p.value == "After"


def test_descriptor_texts_and_id():
    p = one("DINT", 3, comment="a comment")
    assert (p.id, p.name, p.comment) == (1, "P", "a comment")
    p.id, p.name, p.comment = -7, "Renamed", None
    assert (p.id, p.name, p.comment) == (-7, "Renamed", "")
    with pytest.raises(ValueError):
        p.id = 2**31
    with pytest.raises(ValueError, match="cannot be stored in cp1252"):
        p.name = "日本"
    with pytest.raises(ValueError):
        p.name = "a\0b"
    assert repr(p) == "<korutil.Parameter #-7 'Renamed' DINT = 3>"


def test_a_refused_value_at_adding_adds_nothing():
    cat = korutil.Catalogue()
    dev = cat.add_device("D")
    with pytest.raises(ValueError):
        dev.add_parameter(1, "P", "SINT", 1000)
    assert len(dev.parameters) == 0
    with pytest.raises(ValueError):
        dev.add_parameter(1, "P", "NOSUCHTYPE")
    with pytest.raises(ValueError):
        dev.add_parameter(1, "P", 20)
