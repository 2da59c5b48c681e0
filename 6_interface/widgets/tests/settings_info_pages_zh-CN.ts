<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>PreferencesWidget</name>
    <message><source>General</source><translation>常规</translation></message>
    <message><source>Show status bar</source><translation>显示状态栏</translation></message>
    <message><source>Canvas</source><translation>画布</translation></message>
    <message><source>Selection mode</source><translation>选择模式</translation></message>
    <message><source>Inside selection area</source><translation>在选择区域内</translation></message>
    <message><source>Overlaps selection area</source><translation>与选择区域重叠</translation></message>
    <message><source>Drag direction mode</source><translation>拖动方向模式</translation></message>
    <message><source>Language</source><translation>语言</translation></message>
</context>
<context>
    <name>AboutWidget</name>
    <message><source>Version</source><translation>版本</translation></message>
    <message><source>%1 (Revision %2)</source><translation>%1（修订版 %2）</translation></message>
    <message><source>End User License Agreement</source><translation>最终用户许可协议</translation></message>
    <!-- Carries the short-year placeholder, which only a translation puts into the page. -->
    <message><source>This software was developed by %1.</source><translation>本软件由 %1 开发（$YEAR）。</translation></message>
</context>
</TS>
