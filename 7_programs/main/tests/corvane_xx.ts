<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="xx">
<context>
    <name>ManagementApp</name>
    <message><source>Save As...</source><translation>XX Save As...</translation></message>
    <message><source>Delete</source><translation>XX Delete</translation></message>
    <message><source>Delete the selected items</source><translation>XX Delete the selected items</translation></message>
    <message><source>Upload Calvio Profiles</source><translation>XX Upload Calvio Profiles</translation></message>
    <message><source>The project file version has changed. A backup of the old project (%1) has been created.</source><translation>XX backup %1</translation></message>
</context>
</TS>
