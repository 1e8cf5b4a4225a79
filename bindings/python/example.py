import termlink

terminal = termlink.Terminal()  # the first USB terminal; Terminal(port=3) is the one on COM3
terminal.put_file("readings.dbf", progress=lambda percent: print(f"{percent}%"))
for record in terminal.list_files():
    print(record.number, record.size, record.modified, record.name)
terminal.get_file("readings.dbf", "copy.dbf")
try:
    terminal.file_info("missing.txt")
except termlink.TerminalError as error:
    print(error.code, error.name, error.message)  # -100 InvalidParameter 无效的参数
