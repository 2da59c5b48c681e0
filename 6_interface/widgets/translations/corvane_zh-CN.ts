<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MenuWidget</name>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
</context>
<context>
    <name>SearchField</name>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source> Search</source>
        <translation> 搜索</translation>
    </message>
</context>
<context>
    <name>MainWidget</name>
    <message>
        <source>Project</source>
        <translation>项目</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>View</source>
        <translation>视图</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>工具</translation>
    </message>
    <message>
        <source>Canvas</source>
        <translation>画布</translation>
    </message>
    <message>
        <source>Topology</source>
        <translation>拓扑</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>在线</translation>
    </message>
    <message>
        <source>Presets</source>
        <translation>预设</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>日志</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Select all fixtures</source>
        <translation>选择所有灯具</translation>
    </message>
    <message>
        <source>Show Redundancy Errors</source>
        <translation>显示冗余错误</translation>
    </message>
    <message>
        <source>Show Online Devices</source>
        <translation>显示在线设备</translation>
    </message>
    <message>
        <source>Export Device Layout</source>
        <translation>导出设备布局</translation>
    </message>
    <message>
        <source>Export Device Layout as CSV</source>
        <translation>将设备布局导出为 CSV</translation>
    </message>
    <message>
        <source>Export Canvas Image</source>
        <translation>导出画布图像</translation>
    </message>
    <message>
        <source>Hide Properties</source>
        <translation>隐藏属性</translation>
    </message>
    <message>
        <source>Show Properties</source>
        <translation>显示属性</translation>
    </message>
    <message>
        <source>Hide the properties</source>
        <translation>隐藏属性栏</translation>
    </message>
    <message>
        <source>Show the properties</source>
        <translation>显示属性栏</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>属性</translation>
    </message>
    <message>
        <source>Set the canvas properties</source>
        <translation>设置画布属性</translation>
    </message>
    <message>
        <source>Layers</source>
        <translation>图层</translation>
    </message>
    <message>
        <source>Create, delete and manage layers</source>
        <translation>创建、删除和管理图层</translation>
    </message>
    <message>
        <source>Map one screen pixel to one canvas pixel</source>
        <translation>一个屏幕像素对应一个画布像素</translation>
    </message>
    <message>
        <source>Enter a panel string code:</source>
        <translation>输入面板串代码：</translation>
    </message>
    <message>
        <source>Draw Array</source>
        <translation>绘制阵列</translation>
    </message>
    <message>
        <source>Add Fixtures From Library</source>
        <translation>从库中添加灯具</translation>
    </message>
    <message>
        <source>Add Fixtures From Network</source>
        <translation>从网络添加灯具</translation>
    </message>
    <message>
        <source>Associate Fixtures</source>
        <translation>关联灯具</translation>
    </message>
    <message>
        <source>Edit Topology</source>
        <translation>编辑拓扑</translation>
    </message>
</context>
<context>
    <name>PreferencesWidget</name>
    <message>
        <source>General</source>
        <translation>常规</translation>
    </message>
    <message>
        <source>Show status bar</source>
        <translation>显示状态栏</translation>
    </message>
    <message>
        <source>Canvas</source>
        <translation>画布</translation>
    </message>
    <message>
        <source>Show grid</source>
        <translation>显示网格</translation>
    </message>
    <message>
        <source>Snap to grid</source>
        <translation>对齐网格</translation>
    </message>
    <message>
        <source>Snap to fixtures</source>
        <translation>对齐灯具</translation>
    </message>
    <message>
        <source>Selection mode</source>
        <translation>选择模式</translation>
    </message>
    <message>
        <source>Inside selection area</source>
        <translation>在选择区域内</translation>
    </message>
    <message>
        <source>Overlaps selection area</source>
        <translation>与选择区域重叠</translation>
    </message>
    <message>
        <source>Drag direction mode</source>
        <translation>拖动方向模式</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
</context>
<context>
    <name>AboutWidget</name>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>%1 (Revision %2)</source>
        <translation>%1（修订版 %2）</translation>
    </message>
    <message>
        <source>$VERSION_STR $VERSION built on $DATE $TIME</source>
        <translation>$VERSION_STR $VERSION，构建于 $DATE $TIME</translation>
    </message>
    <message>
        <source>This software was developed by %1.</source>
        <translation>本软件由 %1 开发。</translation>
    </message>
    <message>
        <source>End User License Agreement</source>
        <translation>最终用户许可协议</translation>
    </message>
    <message>
        <source>Other licenses</source>
        <translation>其他许可证</translation>
    </message>
    <message>
        <source>Copyright $COPYRIGHT %1 %2. All rights reserved.</source>
        <translation>版权所有 $COPYRIGHT %1 %2。保留所有权利。</translation>
    </message>
    <message>
        <source>Portions of the software are covered under the following licenses:</source>
        <translation>本软件的部分内容受以下许可证约束：</translation>
    </message>
</context>
</TS>
