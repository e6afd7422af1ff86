"""Catalogue files: loading in any stored form, saving safely, and agreement with korutil."""
import pytest

import korutil

FORMS = [(False, False), (True, False), (False, True), (True, True)]


@pytest.mark.parametrize("swap, encoded", FORMS)
def test_every_stored_form_is_detected_and_kept_on_save(plant, tmp_path, swap, encoded):
    path = tmp_path / "plant.bin"
    path.write_bytes(plant.to_bytes(swap=swap, encoded=encoded))
    cat = korutil.load(path)
    assert (cat.swap, cat.encoded, cat.path) == (swap, encoded, str(path))
    assert korutil.diff(plant, cat) == []
    cat.find("Pump[P-101]/Speed").value = 7
    cat.save()
    again = korutil.load(path, swap=swap, encoded=encoded)
    assert again.find("Pump[P-101]/Speed").value == 7
    assert path.read_bytes() == cat.to_bytes(swap=swap, encoded=encoded)


def test_a_forced_form_that_does_not_read_is_refused(plant):
    data = plant.to_bytes(swap=True)
    with pytest.raises(korutil.FormatError, match="it reads with swap=True"):
        korutil.load(data, swap=False)
    assert korutil.load(data, swap=True).swap


def test_bytes_that_are_no_catalogue_raise_format_error_with_the_offset(plant):
    data = plant.to_bytes()
    with pytest.raises(korutil.FormatError) as cut:
        korutil.load(data[:-10])
    first = korutil.Catalogue()
    first.devices.append(plant.devices[0])
    end_of_first = len(first.to_bytes())
    assert cut.value.offset == end_of_first
    assert f"byte {end_of_first}: device 1 of 2 is malformed" in str(cut.value)
    assert isinstance(cut.value, ValueError)
    with pytest.raises(korutil.FormatError, match="the catalogue ends here, 2 bytes before") as long:
        korutil.load(data + b"\0\0")
    assert long.value.offset == len(data)
    with pytest.raises(korutil.FormatError, match="empty") as empty:
        korutil.load(b"")
    assert empty.value.offset is None


def test_file_errors_are_os_errors_with_the_systems_reason(tmp_path, plant):
    with pytest.raises(OSError, match="No such file or directory"):
        korutil.load(tmp_path / "missing.bin")
    with pytest.raises(OSError, match="is a folder"):
        korutil.load(tmp_path)
    with pytest.raises(OSError):
        plant.save(tmp_path / "no-such-folder" / "plant.bin")
    with pytest.raises(ValueError, match="give save\\(\\) a path"):
        plant.save()
    with pytest.raises(TypeError):
        korutil.load(12)


def test_a_failed_save_raises_and_leaves_nothing_behind(tmp_path, plant):
    # A folder where the file should be: the new image cannot replace it.
    target = tmp_path / "plant.bin"
    target.mkdir()
    with pytest.raises(OSError, match="plant.bin"):
        plant.save(target)
    assert target.is_dir() and sorted(p.name for p in tmp_path.iterdir()) == ["plant.bin"]
    assert plant.path is None


def test_save_to_a_new_path_takes_the_form_asked_for(tmp_path, plant):
    path = tmp_path / "plant.bin"
    plant.save(path, encoded=True)
    assert plant.path == str(path) and plant.encoded
    assert path.read_bytes() == plant.to_bytes(encoded=True)


def test_with_block_saves_on_success_only(tmp_path, plant):
    path = tmp_path / "plant.bin"
    plant.save(path)
    loaded = korutil.load(path)
    with loaded as cat:
        assert cat is loaded
        cat.find("Pump[P-102]/Speed").value = 11
    assert korutil.load(path).find("Pump[P-102]/Speed").value == 11
    with pytest.raises(RuntimeError):
        with korutil.load(path) as cat:
            cat.find("Pump[P-102]/Speed").value = 12
            raise RuntimeError("stop")
    assert korutil.load(path).find("Pump[P-102]/Speed").value == 11


def test_bytes_equal_korutil_build_of_the_same_json(tmp_path, plant, tool):
    json_path = tmp_path / "plant.json"
    json_path.write_text(korutil.to_json(plant), encoding="utf-8")
    for options in ([], ["--swap", "--encoded"]):
        out = tmp_path / "built.bin"
        out.unlink(missing_ok=True)
        tool("build", json_path, "-o", out, *options)
        assert out.read_bytes() == plant.to_bytes(swap=bool(options), encoded=bool(options))


def test_show_json_equals_to_json(tmp_path, plant, tool):
    path = tmp_path / "plant.bin"
    plant.save(path)
    assert tool("show", "--json", path).stdout.decode("utf-8") == korutil.to_json(plant)


def test_an_edit_through_python_and_through_korutil_set_end_identical(tmp_path, plant, tool):
    by_python, by_tool = tmp_path / "python.bin", tmp_path / "tool.bin"
    plant.save(by_python, swap=True)
    plant.save(by_tool, swap=True)
    edits = [("Pump[P-101]/Speed", "2500"), ("Pump[Plant1:P-102]/Stroke", "T#2m"),
             ("Pump[P-101]/Sensors/Sensor[S-2]/Enabled", "true"), ("Pump[P-102]/#6", "manual"),
             ("Pump[P-101]/Tag", "Ölpumpe"), ("Pump[P-101]/Gain", "0.3")]
    cat = korutil.load(by_python)
    for path, text in edits:
        cat.find(path).set(text)
    cat.save()
    tool("set", by_tool, *[f"{path}={text}" for path, text in edits])
    assert by_python.read_bytes() == by_tool.read_bytes()


def test_a_refused_text_is_refused_alike(tmp_path, plant, tool):
    path = tmp_path / "plant.bin"
    plant.save(path)
    done = tool("set", path, "Pump[P-101]/Speed=12abc", check=False)
    assert done.returncode == 1
    with pytest.raises(ValueError) as refused:
        plant.find("Pump[P-101]/Speed").set("12abc")
    assert str(refused.value) in done.stderr.decode()


def test_save_waits_for_the_files_lock(tmp_path, plant):
    # A korutil set holds an exclusive lock on the file from reading it to saving it; a save
    # from Python waits for it instead of interleaving, and other threads run meanwhile.
    import fcntl
    import threading
    path = tmp_path / "plant.bin"
    plant.save(path)
    plant.find("Pump[P-101]/Speed").set("2500")
    with open(path, "rb") as held:
        fcntl.flock(held, fcntl.LOCK_EX)
        saver = threading.Thread(target=plant.save, args=(path,))
        saver.start()
        saver.join(0.5)
        assert saver.is_alive(), "the save did not wait for the lock"
        assert korutil.load(path).find("Pump[P-101]/Speed").value != 2500
        fcntl.flock(held, fcntl.LOCK_UN)
    saver.join(10)
    assert not saver.is_alive()
    assert korutil.load(path).find("Pump[P-101]/Speed").value == 2500
