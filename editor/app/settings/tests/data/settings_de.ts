<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Settings</name>
    <message>
        <source>Width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>New Animation Defaults</source>
        <translation>Vorgaben für neue Animationen</translation>
    </message>
</context>
</TS>
