#!/usr/bin/python3
"""A VISA client as a lab script writes one: PyVISA with the pure-Python backend against the
program's SCPI socket. Exits non-zero on the first failed check; bounded by an alarm."""
import argparse
import signal
import sys

import pyvisa

LIMIT_S = 60


def check(condition, what):
    if not condition:
        print("FAILED: " + what, file=sys.stderr)
        sys.exit(1)
    print("ok: " + what)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--resource", required=True)
    arguments = parser.parse_args()
    signal.alarm(LIMIT_S)

    manager = pyvisa.ResourceManager("@py")
    meter = manager.open_resource(arguments.resource, read_termination="\n",
                                  write_termination="\n", timeout=5000)
    try:
        identity = meter.query("*IDN?").split(",")
        check(len(identity) == 4 and identity[0] == "KORVA", "*IDN? names the maker: %s"
              % ",".join(identity))
        check(meter.query("SYST:VERS?") == "1999.0", "SYST:VERS? is 1999.0")

        check(int(meter.query("STAT:OPER:COND?")) & 256, "the meter is connected")
        meter.write("SENS:WAV 633")
        check(meter.query("SENS:WAV?") == "633", "the wavelength reads back as set")
        meter.write("SENSe:WAVelength 1064NM")
        check(meter.query("*OPC?") == "1" and meter.query("WAV?") == "1064",
              "long forms and a unit suffix")

        values = [float(meter.query("READ?")) for _ in range(100)]
        # A reading beyond the range (the meter ranging up) is SCPI's overflow, 9.9E37.
        powers = [v for v in values if v != 9.9e37]
        check(len(values) == 100 and len(powers) >= 90 and all(0 < v < 1e3 for v in powers),
              "100 READ? in a row, each a power in W (%.6g .. %.6g) or an overflow (%d)"
              % (min(powers), max(powers), len(values) - len(powers)))
        check(meter.query("SYST:ERR?") == '0,"No error"', "no error after the readings")

        meter.write("UNIT:POW DBM")
        dbm = float(meter.query("FETC?"))
        meter.write("UNIT:POW W")
        check(-100 < dbm < 100, "FETC? in dBm: %.3f" % dbm)

        meter.write("SENS:BOGUS 1")
        error = meter.query("SYST:ERR?")
        check(error.startswith('-113,"Undefined header'), "a bad header is queued: " + error)
        meter.write("SENS:WAV 2000")
        check(meter.query("SYST:ERR?").startswith("-222,"), "out of range is queued")
        check(meter.query("SYST:ERR?") == '0,"No error"', "the queue is empty again")
        array = meter.query("FETC:ARR?").split(",")
        check(len(array) >= 100, "FETC:ARR? holds the readings since the start: %d" % len(array))
    finally:
        meter.close()
        manager.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
