"""What the desk scripts share: the slot values of a DMX512 frame as given on the command line,
and the loop that sends frames at the desk's rate."""

import time


def parse_channels(text):
    """"1=255,2=12" as {1: 255, 2: 12}: DMX slot numbers from 1, values 0 to 255."""
    channels = {}
    for item in filter(None, text.split(",")):
        slot, value = item.split("=")
        channels[int(slot)] = int(value)
    return channels


def slot_values(channels, count):
    """The first count slots of a frame: the given values, the rest 0."""
    data = bytearray(count)
    for slot, value in channels.items():
        if 1 <= slot <= count:
            data[slot - 1] = value
    return bytes(data)


def send_frames(send_one, count, interval_ms):
    """Calls send_one(n) for n = 0, 1, ... count times (forever for 0), interval_ms apart. Prints
    "started" after the first frame and "sent <n>" at the end."""
    sent = 0
    while count == 0 or sent < count:
        send_one(sent)
        sent += 1
        if sent == 1:
            print("started", flush=True)
        if count == 0 or sent < count:
            time.sleep(interval_ms / 1000.0)
    print("sent %d" % sent, flush=True)
