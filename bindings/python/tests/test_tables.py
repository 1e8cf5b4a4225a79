"""DBF tables and their text form, converted on the PC."""

import pytest

import termlink
from termlink import TerminalError

TEXT = "NAME:C 10 0\r\nQTY:N 5 2\r\n\r\n张三;1.50\r\nmeter 7;12.25\r\n"


def test_text_to_dbf_and_back(tmp_path):
    (tmp_path / "in.txt").write_bytes(TEXT.encode("gbk"))
    termlink.txt_to_dbf(tmp_path / "in.txt", tmp_path / "table.dbf", delimiter=";")
    termlink.dbf_to_txt(tmp_path / "table.dbf", tmp_path / "out.txt", delimiter=b";")
    assert (tmp_path / "out.txt").read_bytes() == TEXT.encode("gbk")


def test_a_field_line_without_a_colon_raises_file_format_error_and_writes_no_table(tmp_path):
    (tmp_path / "bad.txt").write_bytes(b"NAME C 10\r\n\r\n")
    with pytest.raises(TerminalError) as raised:
        termlink.txt_to_dbf(tmp_path / "bad.txt", tmp_path / "bad.dbf")
    assert raised.value.name == "FileFormatError"
    assert not (tmp_path / "bad.dbf").exists()


def test_a_missing_table_raises_file_open_error(tmp_path):
    with pytest.raises(TerminalError) as raised:
        termlink.dbf_to_txt(tmp_path / "missing.dbf", tmp_path / "out.txt")
    assert raised.value.name == "FileOpenError"


@pytest.mark.parametrize("delimiter, byte", [(",", 0x2C), ("\t", 0x09), (b"|", 0x7C), (0x3B, 0x3B), (0xA1, 0xA1)])
def test_delimiters_the_library_compares_as_one_byte(tmp_path, delimiter, byte):
    (tmp_path / "in.txt").write_bytes(b"A:C 3 0\r\nB:C 3 0\r\n\r\n" + b"x" + bytes([byte]) + b"y\r\n")
    termlink.txt_to_dbf(tmp_path / "in.txt", tmp_path / "t.dbf", delimiter=delimiter)
    termlink.dbf_to_txt(tmp_path / "t.dbf", tmp_path / "out.txt", delimiter=delimiter)
    assert (tmp_path / "out.txt").read_bytes().endswith(b"\r\n\r\nx" + bytes([byte]) + b"y\r\n")


@pytest.mark.parametrize("delimiter", ["", ",;", "、", b"", 256, -1, None])
def test_a_delimiter_of_more_than_one_byte_is_refused(tmp_path, delimiter):
    with pytest.raises(ValueError):
        termlink.txt_to_dbf(tmp_path / "in.txt", tmp_path / "t.dbf", delimiter=delimiter)
    assert not (tmp_path / "t.dbf").exists()
