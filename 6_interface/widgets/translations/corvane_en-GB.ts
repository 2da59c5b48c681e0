<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>CalvioFixtureErrors</name>
    <message numerus="yes">
        <source>Nonuniform Calvio correction caused by %n unsupported panel(s)</source>
        <translation>
            <numerusform>Nonuniform Calvio correction caused by %n unsupported panel</numerusform>
            <numerusform>Nonuniform Calvio correction caused by %n unsupported panels</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ColourPropertiesWidget</name>
    <message numerus="yes">
        <source>Not supported by %n panel(s)</source>
        <translation>
            <numerusform>Not supported by %n panel</numerusform>
            <numerusform>Not supported by %n panels</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CrashManagementWidget</name>
    <message numerus="yes">
        <source>%n file(s) %1:
%2</source>
        <translation>
            <numerusform>%n file %1:
%2</numerusform>
            <numerusform>%n files %1:
%2</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DiscoveredPanelsChipWidget</name>
    <message numerus="yes">
        <source>%n fixtures</source>
        <translation>
            <numerusform>%n fixture</numerusform>
            <numerusform>%n fixtures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>in %n strings</source>
        <translation>
            <numerusform>in %n string</numerusform>
            <numerusform>in %n strings</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DiscoveredPanelsWidget</name>
    <message numerus="yes">
        <source>%n fixtures</source>
        <translation>
            <numerusform>%n fixture</numerusform>
            <numerusform>%n fixtures</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FailoverPropertiesWidget</name>
    <message numerus="yes">
        <source>Offline for %n second(s)</source>
        <translation>
            <numerusform>Offline for %n second</numerusform>
            <numerusform>Offline for %n seconds</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Offline for %n minute(s)</source>
        <translation>
            <numerusform>Offline for %n minute</numerusform>
            <numerusform>Offline for %n minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Offline for %n hour(s)</source>
        <translation>
            <numerusform>Offline for %n hour</numerusform>
            <numerusform>Offline for %n hours</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Video lost for %n second(s)</source>
        <translation>
            <numerusform>Video lost for %n second</numerusform>
            <numerusform>Video lost for %n seconds</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Video lost for %n minute(s)</source>
        <translation>
            <numerusform>Video lost for %n minute</numerusform>
            <numerusform>Video lost for %n minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Video lost for %n hour(s)</source>
        <translation>
            <numerusform>Video lost for %n hour</numerusform>
            <numerusform>Video lost for %n hours</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FrameStoreModel</name>
    <message numerus="yes">
        <source>You only have space for %1 more frame(s) in the frame store. You have selected %2. Only the first %1 image(s) will be added to the frame store.</source>
        <translation>
            <numerusform>You only have space for %1 more frame in the frame store. You have selected %2. Only the first %1 image will be added to the frame store.</numerusform>
            <numerusform>You only have space for %1 more frames in the frame store. You have selected %2. Only the first %1 images will be added to the frame store.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PanelModel</name>
    <message numerus="yes">
        <source> (%n errors)</source>
        <translation>
            <numerusform> (%n error)</numerusform>
            <numerusform> (%n errors)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PanelPropertyModel</name>
    <message numerus="yes">
        <source>%n panels with legacy controller cards detected. Please downgrade the processor to v2.2 or earlier to connect to these panels.</source>
        <translation>
            <numerusform>%n panel with a legacy controller card detected. Please downgrade the processor to v2.2 or earlier to connect to this panel.</numerusform>
            <numerusform>%n panels with legacy controller cards detected. Please downgrade the processor to v2.2 or earlier to connect to these panels.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Detected %n %1 which is not supported.</source>
        <translation>
            <numerusform>Detected %n %1 which is not supported.</numerusform>
            <numerusform>Detected %n %1 which are not supported.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n detected %1 are not running the specified firmware version.</source>
        <translation>
            <numerusform>%n detected %1 is not running the specified firmware version.</numerusform>
            <numerusform>%n detected %1 are not running the specified firmware version.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ProfileTableWidget</name>
    <message numerus="yes">
        <source>The profile was not sent: none of the selected panels is of its fixture type (%n skipped).</source>
        <translation>
            <numerusform>The profile was not sent: none of the selected panels is of its fixture type (%n skipped).</numerusform>
            <numerusform>The profile was not sent: none of the selected panels is of its fixture type (%n skipped).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n selected panel(s) of another fixture type were skipped.</source>
        <translation>
            <numerusform>%n selected panel of another fixture type was skipped.</numerusform>
            <numerusform>%n selected panels of another fixture type were skipped.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message numerus="yes">
        <source>Init Error(s): %1</source>
        <translation>
            <numerusform>Init Error: %1</numerusform>
            <numerusform>Init Errors: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>There is insufficient capacity to add %n fixture types in this project.
You can only add %1 more.</source>
        <translation>
            <numerusform>There is insufficient capacity to add %n fixture type in this project.
You can only add %1 more.</numerusform>
            <numerusform>There is insufficient capacity to add %n fixture types in this project.
You can only add %1 more.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>There is insufficient capacity to add %n fixtures in this project.
You can only add %1 more.</source>
        <translation>
            <numerusform>There is insufficient capacity to add %n fixture in this project.
You can only add %1 more.</numerusform>
            <numerusform>There is insufficient capacity to add %n fixtures in this project.
You can only add %1 more.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>There is insufficient capacity to add %n root nodes in this project.
You can only add %1 more.</source>
        <translation>
            <numerusform>There is insufficient capacity to add %n root node in this project.
You can only add %1 more.</numerusform>
            <numerusform>There is insufficient capacity to add %n root nodes in this project.
You can only add %1 more.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>There is insufficient capacity to add %n groups in this project.
You can only add %1 more.</source>
        <translation>
            <numerusform>There is insufficient capacity to add %n group in this project.
You can only add %1 more.</numerusform>
            <numerusform>There is insufficient capacity to add %n groups in this project.
You can only add %1 more.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>There is insufficient capacity to add %n layers in this project.
You can only add %1 more.</source>
        <translation>
            <numerusform>There is insufficient capacity to add %n layer in this project.
You can only add %1 more.</numerusform>
            <numerusform>There is insufficient capacity to add %n layers in this project.
You can only add %1 more.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>There is insufficient capacity to override the colour of %n groups.
You can only override %1 more.</source>
        <translation>
            <numerusform>There is insufficient capacity to override the colour of %n group.
You can only override %1 more.</numerusform>
            <numerusform>There is insufficient capacity to override the colour of %n groups.
You can only override %1 more.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>panel</source>
        <translation>
            <numerusform>panel</numerusform>
            <numerusform>panels</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>root node</source>
        <translation>
            <numerusform>root node</numerusform>
            <numerusform>root nodes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>sub-fixture</source>
        <translation>
            <numerusform>sub-fixture</numerusform>
            <numerusform>sub-fixtures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Sorel</source>
        <translation>
            <numerusform>Sorel</numerusform>
            <numerusform>Sorels</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>device</source>
        <translation>
            <numerusform>device</numerusform>
            <numerusform>devices</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ScaleBackgroundDialog</name>
    <message numerus="yes">
        <source>per %n image pixels</source>
        <translation>
            <numerusform>per %n image pixel</numerusform>
            <numerusform>per %n image pixels</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>StateMachine</name>
    <message numerus="yes">
        <source>%n device(s)</source>
        <translation>
            <numerusform>%n device</numerusform>
            <numerusform>%n devices</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n string(s)</source>
        <translation>
            <numerusform>%n string</numerusform>
            <numerusform>%n strings</numerusform>
        </translation>
    </message>
</context>
</TS>
