<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>QObject</name>
    <message>
        <source>Set Gamma</source>
        <translation>Gamma setzen</translation>
    </message>
    <message>
        <source>Set Red Gain</source>
        <translation>Rotverstärkung setzen</translation>
    </message>
    <message>
        <source>Set Canvas Capacity</source>
        <translation>Leinwandkapazität setzen</translation>
    </message>
    <message>
        <source>Set Canvas Grid Spacing</source>
        <translation>Rasterabstand setzen</translation>
    </message>
</context>
</TS>
