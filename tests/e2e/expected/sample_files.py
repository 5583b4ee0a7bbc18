"""Reading the sample data files as the program does: code page 437, lines ended by CR LF,
a Ctrl-Z ending the file; fields cut by column; slots filled when they read as a number
other than 0. Shared by the scripts that work out the expected reports."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.join(HERE, "..", "..", "..", "sample")


def lines(name):
    with open(os.path.join(SAMPLE, name), "rb") as f:
        text = f.read().decode("cp437")
    text = text.split("\x1a")[0]
    parts = text.split("\r\n")
    return parts[:-1] if parts[-1] == "" else parts


def cut(line, first, last):
    return line[first - 1:last]


def field(text, width):
    return text[:width].ljust(width)


def filled(slot):
    digits = ""
    for ch in slot.lstrip(" "):
        if not ch.isdigit():
            break
        digits += ch
    return int(digits or "0") != 0
