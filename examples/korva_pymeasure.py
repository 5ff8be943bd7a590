"""A PyMeasure instrument for the KORVA laser power meter companion's SCPI interface.

Start the program with --scpi (or switch SCPI on in the Device screen), then:

    from korva_pymeasure import KorvaPowerMeter
    meter = KorvaPowerMeter("TCPIP0::127.0.0.1::5025::SOCKET")
    meter.wavelength = 633
    print(meter.power)

Written for PyMeasure 0.9 (Debian 12's python3-pymeasure) with PyVISA's pure-Python backend
(python3-pyvisa-py). The commands are in docs/scpi.md.
"""
from pymeasure.instruments import Instrument
from pymeasure.instruments.validators import strict_discrete_set, strict_range


class KorvaPowerMeter(Instrument):
    """The meter as the KORVA program offers it over SCPI."""

    power = Instrument.measurement(
        "READ?", """The next reading's power, in W (or dBm with unit "DBM").""")
    latest_power = Instrument.measurement(
        "FETC?", """The latest reading's power, at once.""")
    wavelength = Instrument.control(
        "SENS:WAV?", "SENS:WAV %d",
        """The wavelength the meter corrects for, in nm (400 to 1064).""",
        validator=strict_range, values=[400, 1064], cast=int)
    range = Instrument.control(
        "SENS:POW:RANG?", "SENS:POW:RANG %d",
        """The meter's range: 0, 1, 2, or 3 for automatic.""",
        validator=strict_discrete_set, values=[0, 1, 2, 3], cast=int)
    correction = Instrument.control(
        "SENS:CORR?", "SENS:CORR %g",
        """The correction factor every reading is multiplied by (1e-6 to 1e6).""",
        validator=strict_range, values=[1e-6, 1e6])
    unit = Instrument.control(
        "UNIT:POW?", "UNIT:POW %s",
        """The unit of the powers: "W" or "DBM".""",
        validator=strict_discrete_set, values=["W", "DBM"], cast=str)

    def __init__(self, resource, **kwargs):
        kwargs.setdefault("visa_library", "@py")
        kwargs.setdefault("read_termination", "\n")
        kwargs.setdefault("write_termination", "\n")
        kwargs.setdefault("timeout", 5000)
        super().__init__(resource, "KORVA laser power meter", **kwargs)

    def readings_since_last_call(self):
        """Every reading since the last call (at most 10 000 are kept), in the power unit."""
        reply = self.ask("FETC:ARR?").strip()
        return [float(value) for value in reply.split(",")] if reply else []

    def next_error(self):
        """The oldest entry of the error queue: (code, text); (0, "No error") when empty."""
        code, text = self.ask("SYST:ERR?").strip().split(",", 1)
        return int(code), text.strip('"')

    def zero(self):
        """The meter takes the present reading as zero."""
        self.write("CAL:ZERO")
