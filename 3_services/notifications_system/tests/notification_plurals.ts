<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>QObject</name>
    <message numerus="yes">
        <source>Init Error(s): %1</source>
        <translation>
            <numerusform>Init Error: %1</numerusform>
            <numerusform>Init Errors (%n): %1</numerusform>
        </translation>
    </message>
</context>
</TS>
