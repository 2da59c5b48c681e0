<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>QObject</name>
    <message numerus="yes">
        <source>There is insufficient capacity to add %n groups in this project.
You can only add %1 more.</source>
        <translation>
            <numerusform>Dieses Projekt hat keinen Platz für %n weitere Gruppe.
Es passen nur noch %1 hinein.</numerusform>
            <numerusform>Dieses Projekt hat keinen Platz für %n weitere Gruppen.
Es passen nur noch %1 hinein.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>root node</source>
        <translation>
            <numerusform>Wurzelknoten</numerusform>
            <numerusform>Wurzelknoten (mehrere)</numerusform>
        </translation>
    </message>
</context>
</TS>
