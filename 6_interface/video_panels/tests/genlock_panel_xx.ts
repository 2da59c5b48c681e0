<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>GenlockSourceWidget</name>
    <message><source>Internal</source><translation>Intern</translation></message>
    <message><source>Out of range</source><translation>Außerhalb des Bereichs</translation></message>
    <message><source>Not locked</source><translation>Nicht synchronisiert</translation></message>
</context>
<context>
    <name>GenlockPhaseOffsetWidget</name>
    <message><source>lines</source><translation>Zeilen</translation></message>
    <message><source>Not locked</source><translation>Nicht synchronisiert</translation></message>
</context>
<context>
    <name>GenlockPropertiesWidget</name>
    <message><source>Source</source><translation>Quelle</translation></message>
</context>
</TS>
