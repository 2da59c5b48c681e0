<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="xx">
<context>
    <name>TestForm</name>
    <message><source>Form heading</source><translation>XX Form heading</translation></message>
</context>
<context>
    <name>TestPanel</name>
    <message><source>Own text</source><translation>XX Own text</translation></message>
    <message><source>Red</source><translation>XX Red</translation></message>
    <message><source>Green</source><translation>XX Green</translation></message>
    <message><source>Blue</source><translation>XX Blue</translation></message>
</context>
<context>
    <name>ZentavoProgressWidget</name>
    <message><source>Cancel</source><translation>XX Cancel</translation></message>
</context>
<context>
    <name>BetaWarningLabel</name>
    <message><source>Beta Build</source><translation>XX Beta Build</translation></message>
</context>
</TS>
