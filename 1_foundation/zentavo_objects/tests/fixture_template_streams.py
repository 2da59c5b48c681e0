#!/usr/bin/env python3
"""Project streams of fixture templates (type 101) in every layout, built byte by byte.

Written apart from the C++ stream code, from the layout rules of the project stream: the values of
Qt's data stream, big-endian, type blocks as their 16-bit code. Prints a JSON list; each case has
a name, the stream version, the stream bytes in hex and either the fields a reader must find
("expect", in the form FixtureTemplateTest compares) or the text its failure must contain
("failure").
"""
import json
import struct

# Block codes.
VECTOR, LIST, MAP, SET = 6, 7, 8, 9
OBJECT_BASE, PARAMETER, PID, COLCAL, KEY, NAMESET, MODE, FAN = 52, 119, 132, 148, 149, 266, 267, 283


def u8(v):
    return struct.pack('>B', v)


def u16(v):
    return struct.pack('>H', v)


def u32(v):
    return struct.pack('>I', v & 0xFFFFFFFF)


def i32(v):
    return struct.pack('>i', v)


def f64(v):
    return struct.pack('>d', v)


def boolean(v):
    return u8(1 if v else 0)


def qstring(text):
    data = text.encode('utf-16-be')
    return u32(len(data)) + data


def block(code):
    return u16(code)


# The template every stream holds, each field with its own value so that no two are confused.
SOURCE = {
    'key': (0x032C, 5, 7),
    'name': 'Panel X',
    'shortName': 'PX',
    'maxFrameRate': 119.88,
    'fixtureClass': 1,
    'autoDetect': False,
    'portCount': 3,
    'maxDevicesPerPort': 40,
    'maxPixelsPerPort': 65000,
    # (key, group) in stream order: one key twice, the last group counts.
    'subDevices': [((0x0100, 2, 1), 6), ((0x0042, 1, 9), 4), ((0x0100, 2, 1), 8)],
    'horizontalPixels': 3,
    'verticalPixels': 5,
    'pitch': (2.5, 1.25),  # streams before 36: the size is pixels times pitch, truncated
    'size': (7.5, 6.75),
    'ldms': (2, 4),
    'shape': 2,
    'shapeOrientation': 3,
    'shapeRadius': 0.5,
    'luminance': 1500,
    'frameDelay': 2,
    'loadPenalty': 2.5,
    'rotationPenalty': False,
    'links': (1, 4),
    'capabilities': 8 | 1,
    # (id, instance, size, visible): PID 400 lost its visible flag in streams before 10.
    'parameters': [(400, 0, 1, True), (0x1234, 2, 4, True), (400, 1, 2, False)],
    'testPatterns': [(40, 'Forty'), (33, 'Thirty-three'), (40, 'Forty again')],
    'bankNames': [(1, 'Bank one'), (4, 'Bank four')],
    'bankTypes': [(2, 3), (1, 2)],
    # (id, name, scope, type, hasMlcData)
    'colourCalibrations': [(7, 'Seven', 2, 1, True), (3, 'Three', 0, 4, False)],
    # (id, description, five names)
    'operatingModes': [(4, 'Fast', ['Fast Mode', 'Fast', 'Fst', 'F', 'f']), (9, 'Slow', ['Slow'] * 5)],
    'fanControlSettings': [(3, 'Quiet'), (5, 'Loud')],
    'cobAssembly': True,
    'ledType': 1,
}

# What a factory-fresh template holds.
DEFAULTS = {
    'fixtureClass': 0, 'autoDetect': False, 'portCount': 0, 'maxDevicesPerPort': 0xFFFF,
    'maxPixelsPerPort': 0xFFFFFFFF, 'subDevices': '', 'maxFrameRate': 0.0,
    'horizontalLdms': 1, 'verticalLdms': 1, 'shape': 0, 'shapeOrientation': 0, 'shapeRadius': 0.0,
    'frameDelay': 0, 'loadPenalty': 1.0, 'rotationPenalty': True, 'linkIn': 0, 'linkOut': 0,
    'capabilities': 0, 'testPatterns': '', 'colourCalibrations': '', 'operatingModes': '',
    'fanControlSettings': '', 'cobAssembly': False, 'ledType': 0,
}


def key_inline(key):
    manufacturer, family, product = key
    return u16(manufacturer) + u8(family) + u8(product)


def key_record(key):
    manufacturer, family, product = key
    return block(KEY) + u8(family) + u16(manufacturer) + u8(product)


def key_text(key):
    return '%d.%d.%d' % key


def parameter_record(v, pid_id, instance, size, visible):
    """The parameter record at stream version v."""
    out = u16(pid_id) if v <= 17 else block(PID) + u16(pid_id) + u16(instance)
    out += u8(size) + u8(3) + qstring('written name') + u8(0) + u8(0)
    if v >= 202:
        out += u8(0)
    if v >= 51:
        out += u32(0) + u32(0xFFFFFFFF)
    if 54 <= v <= 59 or v >= 63:
        out += u32(0)
    if v >= 2:
        out += boolean(visible)
    if v >= 280:
        out += boolean(True)
    if v >= 23:
        out += boolean(False)
    if v >= 202:
        out += boolean(False)
    return block(PARAMETER) + out


def numbered_names(entries):
    out = block(MAP) + u32(len(entries))
    for number, text in entries:
        out += u8(number) + qstring(text)
    return out


def last_wins(entries):
    result = {}
    for number, value in entries:
        result[number] = value
    return result


def stream(v, s=SOURCE):
    """The bytes of template s at version v and the fields a reader must find."""
    out = b''
    expect = dict(DEFAULTS)
    if v <= 403:
        out += block(OBJECT_BASE)
    out += key_inline(s['key']) + qstring(s['name']) + qstring(s['shortName'])
    expect.update(key=key_text(s['key']), name=s['name'], shortName=s['shortName'])
    if v >= 303:
        out += f64(s['maxFrameRate'])
        expect['maxFrameRate'] = s['maxFrameRate']

    if v >= 30:
        out += u8(s['fixtureClass'])
        expect['fixtureClass'] = s['fixtureClass']
        sub_keys = [key for key, _ in s['subDevices']]
        groups = {}
        if v == 30 or v < 35:
            if v == 30:
                expect.update(autoDetect=True, portCount=0, maxDevicesPerPort=0xFFFF, maxPixelsPerPort=0xFFFFFFFF)
            else:
                out += boolean(s['autoDetect']) + u16(s['portCount'])
                expect.update(autoDetect=s['autoDetect'], portCount=s['portCount'])
            out += block(SET) + u32(len(sub_keys)) + b''.join(key_inline(key) for key in sub_keys)
            groups = {key: 0 for key in sub_keys}
        else:
            out += boolean(s['autoDetect']) + u16(s['portCount'])
            expect.update(autoDetect=s['autoDetect'], portCount=s['portCount'])
            if v >= 37:
                out += u16(s['maxDevicesPerPort']) + u32(s['maxPixelsPerPort'])
                expect.update(maxDevicesPerPort=s['maxDevicesPerPort'], maxPixelsPerPort=s['maxPixelsPerPort'])
            out += block(MAP) + u32(len(s['subDevices']))
            for key, group in s['subDevices']:
                out += (key_inline(key) if v <= 200 else key_record(key)) + u32(group)
            groups = last_wins(s['subDevices'])
        expect['subDevices'] = ';'.join('%s=%d' % (key_text(key), groups[key]) for key in sorted(groups))

    hp, vp = s['horizontalPixels'], s['verticalPixels']
    out += u32(hp) + u32(vp)
    expect.update(horizontalPixels=hp, verticalPixels=vp)
    if v <= 35:
        out += f64(s['pitch'][0]) + f64(s['pitch'][1])
        width, height = float(int(hp * s['pitch'][0])), float(int(vp * s['pitch'][1]))
    else:
        if v < 120:
            out += f64(99.0)
        width, height = s['size']
        out += f64(width) + f64(height)
    expect.update(width=width, height=height, pixelOriginX=-(width / hp) * 0.5, pixelOriginY=-(height / vp) * 0.5)

    if v >= 53:
        out += u16(s['ldms'][0]) + u16(s['ldms'][1])
        expect.update(horizontalLdms=s['ldms'][0], verticalLdms=s['ldms'][1])
        if v >= 200:
            out += u8(s['shape']) + u8(s['shapeOrientation']) + f64(s['shapeRadius'])
            expect.update(shape=s['shape'], shapeOrientation=s['shapeOrientation'], shapeRadius=s['shapeRadius'])
    out += u32(s['luminance'])
    expect['luminance'] = s['luminance']
    if v >= 19:
        out += u8(s['frameDelay'])
        expect['frameDelay'] = s['frameDelay']
        if v >= 62:
            out += f64(s['loadPenalty']) + boolean(s['rotationPenalty'])
            expect.update(loadPenalty=s['loadPenalty'], rotationPenalty=s['rotationPenalty'])
            if v >= 160:
                out += u8(s['links'][0]) + u8(s['links'][1])
                expect.update(linkIn=s['links'][0], linkOut=s['links'][1])
    if v >= 2:
        out += u32(s['capabilities'])
        expect['capabilities'] = s['capabilities']

    out += block(LIST) + u32(len(s['parameters']))
    found = []
    for pid_id, instance, size, visible in s['parameters']:
        out += parameter_record(v, pid_id, instance, size, visible)
        stored_instance = 0 if v <= 17 else instance
        stored_visible = True if v < 2 else visible
        if v <= 9 and pid_id == 400:
            stored_visible = False
        found.append('%d.%d:%d:%s' % (pid_id, stored_instance, size, 'v' if stored_visible else '-'))
    expect['parameters'] = ';'.join(found)

    if v >= 20:
        out += numbered_names(s['testPatterns'])
        patterns = last_wins(s['testPatterns'])
        expect['testPatterns'] = ';'.join('%d=%s' % (n, patterns[n]) for n in sorted(patterns))

    if v >= 201:
        out += block(VECTOR) + u32(len(s['colourCalibrations']))
        entries = []
        for bank, name, scope, cal_type, mlc in s['colourCalibrations']:
            out += block(COLCAL) + u32(bank) + qstring(name) + i32(scope) + i32(cal_type)
            stored_mlc = False
            if v >= 408:
                out += boolean(mlc)
                stored_mlc = mlc
            entries.append('%d,%s,%d,%d,%d' % (bank, name, cal_type, scope, int(stored_mlc)))
        expect['colourCalibrations'] = ';'.join(entries)
    elif v >= 22:
        out += numbered_names(s['bankNames'])
        if v >= 52:
            out += block(MAP) + u32(len(s['bankTypes']))
            for bank, cal_type in s['bankTypes']:
                out += u8(bank) + u8(cal_type)
            names = last_wins(s['bankNames'])
            types = last_wins(s['bankTypes'])
            expect['colourCalibrations'] = ';'.join(
                '%d,%s,%d,0,0' % (bank, names.get(bank, 'Unnamed bank'), types[bank]) for bank in sorted(types))

    if v >= 385:
        out += block(VECTOR) + u32(len(s['operatingModes']))
        modes = []
        for mode_id, description, names in s['operatingModes']:
            out += block(MODE) + u8(mode_id) + qstring(description)
            stored_names = names
            if v >= 386:
                out += block(NAMESET) + b''.join(qstring(n) for n in names)
            else:
                stored_names = ['New Operating Mode'] * 5
            modes.append('%d,%s,%s' % (mode_id, description, '|'.join(stored_names)))
        expect['operatingModes'] = ';'.join(modes)
        if v >= 387:
            out += block(VECTOR) + u32(len(s['fanControlSettings']))
            for fan_id, name in s['fanControlSettings']:
                out += block(FAN) + u8(fan_id) + qstring(name)
            expect['fanControlSettings'] = ';'.join('%d,%s' % fan for fan in s['fanControlSettings'])

    if 407 <= v <= 419 or v >= 438:
        out += boolean(s['cobAssembly'])
        expect['cobAssembly'] = s['cobAssembly']
        if v >= 500:
            out += u8(s['ledType'])
            expect['ledType'] = s['ledType']
    return out, expect


# Each threshold of the layout on both sides, the oldest stream and the current one.
VERSIONS = sorted({0, 1, 2, 9, 10, 17, 18, 19, 20, 21, 22, 29, 30, 31, 34, 35, 36, 37, 51, 52, 53, 61, 62, 119, 120,
                   159, 160, 199, 200, 201, 202, 302, 303, 384, 385, 386, 387, 403, 404, 406, 407, 408, 419, 420,
                   437, 438, 499, 500, 502})


def hostile_cases():
    """Current streams whose counts exceed what is left: the read must fail before it allocates."""
    good, _ = stream(502)
    cases = []
    # The sub-device map's count sits right after the map's tag: key (4), name, short name, rate,
    # class, auto-detect, port count and the two limits come first.
    offset = 4 + len(qstring(SOURCE['name'])) + len(qstring(SOURCE['shortName'])) + 8 + 1 + 1 + 2 + 2 + 4 + 2
    cases.append(('sub-device count beyond the data', good[:offset] + u32(0x7FFFFFFF) + good[offset + 4:]))
    big_vector = good.replace(block(VECTOR) + u32(len(SOURCE['colourCalibrations'])), block(VECTOR) + u32(0x20000000), 1)
    cases.append(('calibration count beyond the data', big_vector))
    return cases


# The current layout exactly as the writer emits it: maps without repeated keys, and no parameters
# (whose records carry the writer's display name).
WRITTEN = dict(SOURCE, subDevices=sorted(SOURCE['subDevices'][:2]), testPatterns=sorted(SOURCE['testPatterns'][:2]),
               parameters=[])


def main():
    cases = []
    for v in VERSIONS:
        data, expect = stream(v)
        cases.append({'name': 'version %d' % v, 'version': v, 'hex': data.hex(), 'expect': expect})
    data, expect = stream(502, WRITTEN)
    cases.append({'name': 'current layout as written', 'version': 502, 'hex': data.hex(), 'expect': expect,
                  'rewrite': True})
    for name, data in hostile_cases():
        cases.append({'name': name, 'version': 502, 'hex': data.hex(), 'failure': 'exceeds the data left'})
    print(json.dumps(cases))


if __name__ == '__main__':
    main()
