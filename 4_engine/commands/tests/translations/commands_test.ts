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
    <message numerus="yes">
        <source>There is insufficient capacity to override the colour of %n groups.
You can only override %1 more.</source>
        <translation>
            <numerusform>Die Farbe von %n Gruppe kann nicht überschrieben werden.
Es sind nur noch %1 möglich.</numerusform>
            <numerusform>Die Farbe von %n Gruppen kann nicht überschrieben werden.
Es sind nur noch %1 möglich.</numerusform>
        </translation>
    </message>
    <message>
        <source>Set StarTracker %1 Marker Gain</source>
        <translation>StarTracker-Markerverstärkung %1 setzen</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
</context>
</TS>
