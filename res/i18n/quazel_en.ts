<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<!-- English for the program's Japanese texts. Each source is the program's text exactly as it stands. -->
<context>
    <name>Quazel</name>
    <message>
        <source>

よろしいですか？</source>
        <translation>

Is this all right?</translation>
    </message>
    <message>
        <source>終了しますか ?</source>
        <translation>Do you want to quit?</translation>
    </message>
    <message>
        <source>
浮動小数点演算で実行可</source>
        <translation>
Floating-point arithmetic</translation>
    </message>
    <message>
        <source>
固定小数点演算のみ可能</source>
        <translation>
Fixed-point arithmetic only</translation>
    </message>
    <message>
        <source>
パレット　サポート</source>
        <translation>
Palette supported</translation>
    </message>
    <message>
        <source>
パレット色数 = </source>
        <translation>
Palette colors = </translation>
    </message>
    <message>
        <source>
固定パレット</source>
        <translation>
Fixed palette</translation>
    </message>
    <message>
        <source>
ごめんなさい。
実行するにはＮＤＰが必要です。</source>
        <translation>
Sorry.
An NDP is needed to run this.</translation>
    </message>
    <message>
        <source>表示エリアを計算エリアと同じ値に設定しますか？</source>
        <translation>Set the display area to the same size as the computation area?</translation>
    </message>
    <message>
        <source>表示エリアと計算エリアを違う値に設定しますか？</source>
        <translation>Set the display area and the computation area to different sizes?</translation>
    </message>
    <message>
        <source>表示エリアを計算エリア内に設定し直します。？</source>
        <translation>The display area will be set again to lie inside the computation area. OK?</translation>
    </message>
    <message>
        <source>画像を記憶することが出来ません。</source>
        <translation>Cannot keep the picture in memory.</translation>
    </message>
    <message>
        <source>パレットを作ることが出来ません。
色は変わりません。</source>
        <translation>Cannot make the palette.
The colors do not change.</translation>
    </message>
    <message>
        <source>パレット・ファイルの書式が違います。%s</source>
        <translation>Wrong palette file format. %s</translation>
    </message>
    <message>
        <source>色数が違うので、画像を消去します。%s</source>
        <translation>The number of colors differs, so the picture will be cleared. %s</translation>
    </message>
    <message>
        <source>固定パレット機です。
論理パレットは変更できますが、
表示色は変わりません。</source>
        <translation>This display has a fixed palette.
The logical palette can be changed,
but the colors shown do not change.</translation>
    </message>
    <message>
        <source>パレット数が足りません。</source>
        <translation>Not enough palette entries.</translation>
    </message>
    <message>
        <source>まだ描画中ですがセーブしますか？</source>
        <translation>The picture is still being drawn. Save it anyway?</translation>
    </message>
    <message>
        <source>システム構成</source>
        <translation>System</translation>
    </message>
    <message>
        <source>←計算回数に注意！！</source>
        <translation>← Mind the repeat count!!</translation>
    </message>
    <message>
        <source>表示サイズ＝計算サイズ</source>
        <translation>Display size = computation size</translation>
    </message>
    <message>
        <source>表示サイズ≠計算サイズ</source>
        <translation>Display size ≠ computation size</translation>
    </message>
    <message>
        <source>表示サイズ</source>
        <translation>Display size</translation>
    </message>
    <message>
        <source>計算サイズ</source>
        <translation>Computation size</translation>
    </message>
    <message>
        <source>（注）変更すると、画面を消去し、</source>
        <translation>(Note) A change clears the picture</translation>
    </message>
    <message>
        <source>　　　同じ条件で再計算を始めます。</source>
        <translation>      and draws it again.</translation>
    </message>
    <message>
        <source>現在の色数:</source>
        <translation>Colors now:</translation>
    </message>
</context>
</TS>
