<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<!-- Japanese for the English messages the program added; its other texts are shown as they stand. -->
<context>
    <name>Quazel</name>
    <message>
        <source>Invalid BMP file %s</source>
        <translation>BMP ファイルが正しくありません。%s</translation>
    </message>
    <message>
        <source>Invalid parameter file %s</source>
        <translation>パラメータ・ファイルが正しくありません。%s</translation>
    </message>
    <message>
        <source>Width and height must be 1 to 8192.</source>
        <translation>幅と高さは 1 から 8192 までです。</translation>
    </message>
    <message>
        <source>%s is too large. Please enter a smaller number.</source>
        <translation>%s が大きすぎます。もっと小さい数を入れてください。</translation>
    </message>
</context>
</TS>
