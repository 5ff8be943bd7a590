#!/usr/bin/python3
"""A small scripted org.bluez for the Qt Bluetooth integration tests.

Runs on the D-Bus system bus named by DBUS_SYSTEM_BUS_ADDRESS (a private bus of the test) and
plays one adapter with one meter:

  /                                            ObjectManager and the test's control interface
  /org/bluez/hci0                              Adapter1
  /org/bluez/hci0/dev_C0_FF_EE_00_00_01        Device1 "KORVA Meter 01", appears after
                                               StartDiscovery
      .../service000a                          GattService1 0000fff0
      .../service000a/char000b                 GattCharacteristic1 0000fff1 (notify,
                                               write-without-response)
      .../service000a/char000b/desc000d        GattDescriptor1 00002902 (the CCCD; Qt only
                                               delivers notifications of characteristics that
                                               have one)

A write of "CMO\\r\\n" is answered with a model line notified through PropertiesChanged(Value)
while notifications are on. Like BlueZ, a write without response ("command") longer than the
link's ATT MTU - 3 (MTU 23: 20 bytes) is refused with org.bluez.Error.Failed. The control
interface (org.korva.FakeBluez at /) lets the test drop the link, switch the adapter off and on,
hold the meter's connections until it releases them, and read the writes received.

Prints "ready" on stdout once it owns org.bluez. Exits when the bus goes away. With
--no-adapter it plays a machine without a Bluetooth adapter (only the ObjectManager at /).
"""

import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

OBJECT_MANAGER = "org.freedesktop.DBus.ObjectManager"
PROPERTIES = "org.freedesktop.DBus.Properties"
ADAPTER = "org.bluez.Adapter1"
DEVICE = "org.bluez.Device1"
SERVICE = "org.bluez.GattService1"
CHARACTERISTIC = "org.bluez.GattCharacteristic1"
DESCRIPTOR = "org.bluez.GattDescriptor1"
CONTROL = "org.korva.FakeBluez"

ADAPTER_PATH = "/org/bluez/hci0"
DEVICE_ADDRESS = "C0:FF:EE:00:00:01"  # Qt compares addresses as upper-case text
DEVICE_PATH = ADAPTER_PATH + "/dev_" + DEVICE_ADDRESS.replace(":", "_")
SERVICE_PATH = DEVICE_PATH + "/service000a"
CHARACTERISTIC_PATH = SERVICE_PATH + "/char000b"
DESCRIPTOR_PATH = CHARACTERISTIC_PATH + "/desc000d"

METER_SERVICE_UUID = "0000fff0-0000-1000-8000-00805f9b34fb"
METER_CHARACTERISTIC_UUID = "0000fff1-0000-1000-8000-00805f9b34fb"
CCCD_UUID = "00002902-0000-1000-8000-00805f9b34fb"

# The ATT MTU of the link: the LE default, which is what a meter's serial bridge usually keeps.
ATT_MTU = 23

# Answers of the meter to the queries the tests send.
DEFAULT_ANSWERS = {b"CMO\r\n": b"MOKORVA-20H\r\n"}
ANSWERS = dict(DEFAULT_ANSWERS)


def byte_array(data):
    return dbus.Array([dbus.Byte(b) for b in data], signature="y")


def failed(name, message):
    return dbus.exceptions.DBusException(message, name="org.bluez.Error." + name)


class BluezObject(dbus.service.Object):
    """One object with one BlueZ interface and its properties."""

    def __init__(self, bus, path, interface, properties):
        super().__init__(bus, path)
        self.path = path
        self.interface = interface
        self.properties = properties

    def managed(self):
        return {self.interface: self.properties}

    def set(self, name, value):
        if self.properties.get(name) == value:
            return
        self.properties[name] = value
        self.PropertiesChanged(self.interface, {name: value}, [])

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface != self.interface or name not in self.properties:
            raise dbus.exceptions.DBusException(
                f"No property {interface}.{name}", name="org.freedesktop.DBus.Error.InvalidArgs")
        return self.properties[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.properties if interface == self.interface else {}

    @dbus.service.method(PROPERTIES, in_signature="ssv")
    def Set(self, interface, name, value):
        self.Get(interface, name)
        self.set(name, value)

    @dbus.service.signal(PROPERTIES, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass


class Descriptor(BluezObject):
    def __init__(self, bus, characteristic):
        super().__init__(bus, DESCRIPTOR_PATH, DESCRIPTOR, {
            "UUID": CCCD_UUID,
            "Characteristic": dbus.ObjectPath(CHARACTERISTIC_PATH),
            "Value": byte_array(b""),
        })
        self.characteristic = characteristic

    @dbus.service.method(DESCRIPTOR, in_signature="a{sv}", out_signature="ay")
    def ReadValue(self, options):
        return byte_array(b"\x01\x00" if self.characteristic.notifying() else b"\x00\x00")

    @dbus.service.method(DESCRIPTOR, in_signature="aya{sv}")
    def WriteValue(self, value, options):
        # BlueZ refuses CCCD writes; clients use StartNotify/StopNotify.
        raise failed("NotPermitted", "Write the CCCD through StartNotify")


class Characteristic(BluezObject):
    def __init__(self, bus):
        super().__init__(bus, CHARACTERISTIC_PATH, CHARACTERISTIC, {
            "UUID": METER_CHARACTERISTIC_UUID,
            "Service": dbus.ObjectPath(SERVICE_PATH),
            "Value": byte_array(b""),
            "Notifying": dbus.Boolean(False),
            "Flags": dbus.Array(["notify", "write-without-response"], signature="s"),
            "MTU": dbus.UInt16(ATT_MTU),
        })
        self.writes = []

    def notifying(self):
        return bool(self.properties["Notifying"])

    def notify(self, data):
        self.set("Value", byte_array(data))
        return False  # one-shot GLib timeout

    @dbus.service.method(CHARACTERISTIC, in_signature="a{sv}", out_signature="ay")
    def ReadValue(self, options):
        raise failed("NotPermitted", "The meter's characteristic is not readable")

    @dbus.service.method(CHARACTERISTIC, in_signature="aya{sv}", byte_arrays=True)
    def WriteValue(self, value, options):
        data = bytes(value)
        write_type = options.get("type", "request")
        # BlueZ's write command must fit one ATT PDU (opcode, handle, value): bt_att_send refuses
        # a longer one and WriteValue answers "Failed to initiate write".
        if write_type == "command" and len(data) > ATT_MTU - 3:
            raise failed("Failed", "Failed to initiate write")
        self.writes.append(f"{write_type}:{data.hex()}")
        answer = ANSWERS.get(data)
        if answer is not None and self.notifying():
            GLib.timeout_add(20, self.notify, answer)

    @dbus.service.method(CHARACTERISTIC)
    def StartNotify(self):
        self.set("Notifying", dbus.Boolean(True))

    @dbus.service.method(CHARACTERISTIC)
    def StopNotify(self):
        self.set("Notifying", dbus.Boolean(False))


class Device(BluezObject):
    def __init__(self, bus, adapter):
        super().__init__(bus, DEVICE_PATH, DEVICE, {
            "Address": DEVICE_ADDRESS,
            "AddressType": "public",
            "Name": "KORVA Meter 01",
            "Alias": "KORVA Meter 01",  # what Qt shows as the name
            "Adapter": dbus.ObjectPath(ADAPTER_PATH),
            "Paired": dbus.Boolean(False),
            "Trusted": dbus.Boolean(False),
            "Blocked": dbus.Boolean(False),
            "Connected": dbus.Boolean(False),
            "ServicesResolved": dbus.Boolean(False),
            "RSSI": dbus.Int16(-52),
            "UUIDs": dbus.Array([METER_SERVICE_UUID], signature="s"),
        })
        self.adapter = adapter
        self.connect_delay_ms = 0
        self.connect_error = ""

    def resolve_services(self):
        if self.properties["Connected"]:
            self.set("ServicesResolved", dbus.Boolean(True))  # Qt's connected() comes with this
        return False

    def drop(self):
        self.set("ServicesResolved", dbus.Boolean(False))
        self.set("Connected", dbus.Boolean(False))

    @dbus.service.method(DEVICE, async_callbacks=("reply", "error"))
    def Connect(self, reply, error):
        if not self.adapter.properties["Powered"]:
            error(failed("NotReady", "Resource Not Ready"))
            return
        if self.connect_error:
            error(failed(self.connect_error, "Scripted connect failure"))
            return

        def complete():
            self.set("Connected", dbus.Boolean(True))
            GLib.timeout_add(50, self.resolve_services)
            reply()
            return False

        if self.adapter.holding_connects:
            self.adapter.held_connects.append(complete)
        elif self.connect_delay_ms:
            GLib.timeout_add(self.connect_delay_ms, complete)
        else:
            complete()

    @dbus.service.method(DEVICE)
    def Disconnect(self):
        self.drop()


class Adapter(BluezObject):
    def __init__(self, bus, root):
        super().__init__(bus, ADAPTER_PATH, ADAPTER, {
            "Address": "00:1A:7D:DA:71:13",  # Qt ignores adapters without one
            "AddressType": "public",
            "Name": "korva-test",
            "Alias": "korva-test",
            "Class": dbus.UInt32(0),
            "Powered": dbus.Boolean(True),
            "Discoverable": dbus.Boolean(False),
            "Pairable": dbus.Boolean(True),
            "Discovering": dbus.Boolean(False),
            "UUIDs": dbus.Array([], signature="s"),
        })
        self.root = root
        self.filter = {}
        self.connect_delay_ms = 0
        self.connect_error = ""
        self.holding_connects = False
        self.held_connects = []  # completions of Connect calls held until ReleaseConnect

    def show_meter(self):
        if self.properties["Discovering"] and not self.root.hidden:
            self.root.add_meter()
        return False

    def power(self, on):
        if not on:
            self.root.drop_links()
            self.set("Discovering", dbus.Boolean(False))
        self.set("Powered", dbus.Boolean(on))

    def Set(self, interface, name, value):
        if interface == ADAPTER and name == "Powered":
            self.power(bool(value))
        else:
            super().Set(interface, name, value)

    @dbus.service.method(ADAPTER)
    def StartDiscovery(self):
        if not self.properties["Powered"]:
            raise failed("NotReady", "Resource Not Ready")
        self.set("Discovering", dbus.Boolean(True))
        GLib.timeout_add(100, self.show_meter)  # the meter advertises shortly after

    @dbus.service.method(ADAPTER)
    def StopDiscovery(self):
        self.set("Discovering", dbus.Boolean(False))

    @dbus.service.method(ADAPTER, in_signature="a{sv}")
    def SetDiscoveryFilter(self, properties):
        self.filter = dict(properties)

    @dbus.service.method(ADAPTER, out_signature="as")
    def GetDiscoveryFilters(self):
        return ["UUIDs", "RSSI", "Pathloss", "Transport", "DuplicateData", "Discoverable"]

    @dbus.service.method(ADAPTER, in_signature="o")
    def RemoveDevice(self, path):
        self.root.remove_meter(path)


class Root(dbus.service.Object):
    """The ObjectManager at / and the tests' control interface."""

    def __init__(self, bus, with_adapter=True):
        super().__init__(bus, "/")
        self.bus = bus
        self.objects = {}
        self.hidden = False  # the meter does not advertise
        self.adapter = self.add(Adapter(bus, self)) if with_adapter else None
        self.meter = []  # device, service, characteristic, descriptor once it has appeared

    def add(self, obj):
        self.objects[obj.path] = obj
        self.InterfacesAdded(obj.path, obj.managed())
        return obj

    def add_meter(self):
        if self.meter:
            return
        device = self.add(Device(self.bus, self.adapter))
        device.connect_delay_ms = self.adapter.connect_delay_ms
        device.connect_error = self.adapter.connect_error
        service = self.add(BluezObject(self.bus, SERVICE_PATH, SERVICE, {
            "UUID": METER_SERVICE_UUID,
            "Device": dbus.ObjectPath(DEVICE_PATH),
            "Primary": dbus.Boolean(True),
            "Includes": dbus.Array([], signature="o"),
        }))
        characteristic = self.add(Characteristic(self.bus))
        descriptor = self.add(Descriptor(self.bus, characteristic))
        self.meter = [device, service, characteristic, descriptor]

    def remove_meter(self, path):
        if not self.meter or path != DEVICE_PATH:
            raise failed("DoesNotExist", "No such device")
        self.drop_links()
        for obj in reversed(self.meter):
            del self.objects[obj.path]
            obj.remove_from_connection()
            self.InterfacesRemoved(obj.path, [obj.interface])
        self.meter = []

    def drop_links(self):
        if self.meter:
            self.meter[0].drop()
            # As BlueZ does, a lost link takes the meter's notifications with it.
            self.meter[2].set("Notifying", dbus.Boolean(False))

    @dbus.service.method(OBJECT_MANAGER, out_signature="a{oa{sa{sv}}}")
    def GetManagedObjects(self):
        return {path: obj.managed() for path, obj in self.objects.items()}

    @dbus.service.signal(OBJECT_MANAGER, signature="oa{sa{sv}}")
    def InterfacesAdded(self, path, interfaces):
        pass

    @dbus.service.signal(OBJECT_MANAGER, signature="oas")
    def InterfacesRemoved(self, path, interfaces):
        pass

    @dbus.service.method(CONTROL)
    def DropLink(self):
        """The meter goes out of range: the link is lost without a Disconnect call."""
        self.drop_links()

    @dbus.service.method(CONTROL, in_signature="b")
    def SetHidden(self, hidden):
        """A hidden meter is out of range: scans never see it."""
        self.hidden = bool(hidden)

    @dbus.service.method(CONTROL, in_signature="b")
    def SetPowered(self, on):
        self.adapter.power(bool(on))

    @dbus.service.method(CONTROL, in_signature="us")
    def SetConnect(self, delay_ms, error):
        """How the meter's next connections go: after delay_ms, or failing with the BlueZ
        error name `error` when it is not empty."""
        self.adapter.connect_delay_ms = int(delay_ms)
        self.adapter.connect_error = str(error)
        if self.meter:
            self.meter[0].connect_delay_ms = int(delay_ms)
            self.meter[0].connect_error = str(error)

    @dbus.service.method(CONTROL)
    def HoldConnect(self):
        """The meter's next connections wait, unanswered, until ReleaseConnect."""
        self.adapter.holding_connects = True

    @dbus.service.method(CONTROL, out_signature="u")
    def HeldConnects(self):
        """How many Connect calls are waiting for ReleaseConnect."""
        return len(self.adapter.held_connects)

    @dbus.service.method(CONTROL)
    def ReleaseConnect(self):
        """Completes the held connections; later ones are answered as SetConnect says again."""
        self.adapter.holding_connects = False
        held, self.adapter.held_connects = self.adapter.held_connects, []
        for complete in held:
            complete()

    @dbus.service.method(CONTROL, in_signature="b")
    def SetSilent(self, silent):
        """A silent meter answers no query."""
        ANSWERS.clear()
        if not silent:
            ANSWERS.update(DEFAULT_ANSWERS)

    @dbus.service.method(CONTROL, in_signature="ay", byte_arrays=True)
    def Notify(self, data):
        """One notification with exactly these bytes (while notifications are on)."""
        if self.meter and self.meter[2].notifying():
            self.meter[2].notify(bytes(data))

    @dbus.service.method(CONTROL, in_signature="uu")
    def Flood(self, per_second, seconds):
        """Power lines at per_second for `seconds`, sent in bursts every 10 ms."""
        total = int(per_second) * int(seconds)
        burst = max(1, int(per_second) // 100)
        self.flooded = 0

        def send():
            if not self.meter or not self.meter[2].notifying():
                return False
            for _ in range(min(burst, total - self.flooded)):
                self.flooded += 1
                self.meter[2].notify(b"PO%d.5\r\n" % (self.flooded % 200))
            return self.flooded < total

        GLib.timeout_add(10, send)

    @dbus.service.method(CONTROL, out_signature="b")
    def Notifying(self):
        """Whether the meter's notifications are on."""
        return bool(self.meter and self.meter[2].notifying())

    @dbus.service.method(CONTROL, out_signature="u")
    def Flooded(self):
        """How many power lines the current flood has sent."""
        return getattr(self, "flooded", 0)

    @dbus.service.method(CONTROL, out_signature="as")
    def Writes(self):
        """Every characteristic write received, as "<type>:<hex bytes>"."""
        return self.meter[2].writes if self.meter else []


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SystemBus()  # honours DBUS_SYSTEM_BUS_ADDRESS
    root = Root(bus, with_adapter="--no-adapter" not in sys.argv[1:])
    name = dbus.service.BusName("org.bluez", bus, do_not_queue=True)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del name, root


if __name__ == "__main__":
    main()
