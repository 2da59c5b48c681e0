<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL">
<context>
    <name>ColourPropertiesWidget</name>
    <message numerus="yes">
        <source>Not supported by %n panel(s)</source>
        <translation>
            <numerusform>Nieobsługiwane przez %n panel</numerusform>
            <numerusform>Nieobsługiwane przez %n panele</numerusform>
            <numerusform>Nieobsługiwane przez %n paneli</numerusform>
        </translation>
    </message>
    <message>
        <source>Not supported by all panels</source>
        <translation>Nieobsługiwane przez wszystkie panele</translation>
    </message>
</context>
</TS>
