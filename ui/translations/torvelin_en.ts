<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>ExportRunner</name>
    <message>
        <source>Кадров: %1. </source>
        <translation>Frames: %1. </translation>
    </message>
    <message>
        <source>Последний кадр чёрный.</source>
        <translation>The last frame is black.</translation>
    </message>
    <message>
        <source>Не остыл до чёрного: в последнем кадре тепло %1 из 255.</source>
        <translation>Not cooled to black: the last frame still holds heat %1 of 255.</translation>
    </message>
    <message>
        <source>Скачок петли: %1</source>
        <translation>Loop jump: %1</translation>
    </message>
    <message>
        <source> (заметен: больше %1)</source>
        <translation> (visible: above %1)</translation>
    </message>
    <message>
        <source>Экспорт: файлов записано %1</source>
        <translation>Export: files written: %1</translation>
    </message>
    <message>
        <source>Цикл не замыкается без шва: он начинается с тепла, которое оставил другой цикл. Для точной петли включите «Полная очистка» или повторите экспорт через пару циклов.</source>
        <translation>The cycle does not close without a seam: it starts from heat another cycle left. For an exact loop, tick “Full clear” or export again a couple of cycles later.</translation>
    </message>
    <message>
        <source>Экспорт отменён: файлы не записаны.</source>
        <translation>Export cancelled: no files were written.</translation>
    </message>
    <message>
        <source>Экспорт не выполнен, файлы не записаны: «%1». Проверьте папку и настройки экспорта и повторите экспорт.</source>
        <translation>Export failed, no files were written: “%1”. Check the folder and the export settings, then export again.</translation>
    </message>
    <message>
        <source>Экспорт…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TableCaption</name>
    <message>
        <source>BMP</source>
        <translation>BMP</translation>
    </message>
    <message>
        <source>PNG, лист</source>
        <translation>PNG, sheet</translation>
    </message>
    <message>
        <source>PNG, кадры</source>
        <translation>PNG, frames</translation>
    </message>
    <message>
        <source>GIF</source>
        <translation>GIF</translation>
    </message>
    <message>
        <source>Раскладка</source>
        <translation>Layout</translation>
    </message>
    <message>
        <source>Полоса</source>
        <translation>Strip</translation>
    </message>
    <message>
        <source>Столбец</source>
        <translation>Column</translation>
    </message>
    <message>
        <source>Сетка</source>
        <translation>Grid</translation>
    </message>
    <message>
        <source>Столбцов в сетке</source>
        <translation>Grid columns</translation>
    </message>
    <message>
        <source>Промежуток, пикс.</source>
        <translation>Spacing, px</translation>
    </message>
    <message>
        <source>Рамка, пикс.</source>
        <translation>Border, px</translation>
    </message>
    <message>
        <source>Масштаб</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>Продление краёв, пикс.</source>
        <translation>Extruded edges, px</translation>
    </message>
    <message>
        <source>Стороны — степени двойки</source>
        <translation>Sides are powers of two</translation>
    </message>
    <message>
        <source>Прозрачный фон</source>
        <translation>Transparent background</translation>
    </message>
    <message>
        <source>PNG с палитрой</source>
        <translation>Palette PNG</translation>
    </message>
    <message>
        <source>Метаданные JSON рядом с файлом</source>
        <translation>JSON metadata beside the file</translation>
    </message>
    <message>
        <source>Раскладка JSON</source>
        <translation>JSON layout</translation>
    </message>
    <message>
        <source>json-array</source>
        <translation>json-array</translation>
    </message>
    <message>
        <source>json-hash</source>
        <translation>json-hash</translation>
    </message>
    <message>
        <source>Имена кадров</source>
        <translation>Frame names</translation>
    </message>
    <message>
        <source>Предел стороны листа, пикс.</source>
        <translation>Largest sheet side, px</translation>
    </message>
    <message>
        <source>Перезапуск цикла</source>
        <translation>Cycle restart</translation>
    </message>
    <message>
        <source>Плавная петля</source>
        <translation>Crossfade loop</translation>
    </message>
    <message>
        <source>Один раз, до чёрного</source>
        <translation>Once, to black</translation>
    </message>
    <message>
        <source>GIMP</source>
        <translation>GIMP</translation>
    </message>
    <message>
        <source>HEX</source>
        <translation>HEX</translation>
    </message>
    <message>
        <source>JASC-PAL</source>
        <translation>JASC-PAL</translation>
    </message>
    <message>
        <source>PNG</source>
        <translation>PNG</translation>
    </message>
    <message>
        <source>Обрезать пустые края кадров</source>
        <translation>Trim empty frame edges</translation>
    </message>
    <message>
        <source>Поле вокруг обрезки, пикс.</source>
        <translation>Margin around the trim, px</translation>
    </message>
    <message>
        <source>Ресурс Godot (.tres) рядом с файлом</source>
        <translation>Godot resource (.tres) beside the file</translation>
    </message>
</context>
<context>
    <name>WindowLayout</name>
    <message>
        <source>X=</source>
        <translation>X=</translation>
    </message>
    <message>
        <source>Y=</source>
        <translation>Y=</translation>
    </message>
    <message>
        <source>Move Up</source>
        <translation>Move Up</translation>
    </message>
    <message>
        <source>Diffusion</source>
        <translation>Diffusion</translation>
    </message>
    <message>
        <source>Лёгкое размытее</source>
        <translation>Soft blur</translation>
    </message>
    <message>
        <source>Системные настройки</source>
        <translation>System settings</translation>
    </message>
    <message>
        <source>RandSeed</source>
        <translation>RandSeed</translation>
    </message>
    <message>
        <source>New RandSeed</source>
        <translation>New RandSeed</translation>
    </message>
    <message>
        <source>Число кадров</source>
        <translation>Frame count</translation>
    </message>
    <message>
        <source>Кадров/сек</source>
        <translation>Frames/sec</translation>
    </message>
    <message>
        <source>Система частиц</source>
        <translation>Particle system</translation>
    </message>
    <message>
        <source>Использовать частицы</source>
        <translation>Use particles</translation>
    </message>
    <message>
        <source>Число частиц</source>
        <translation>Particle count</translation>
    </message>
    <message>
        <source>Разлёт</source>
        <translation>Spread</translation>
    </message>
    <message>
        <source>Min радиус</source>
        <translation>Min radius</translation>
    </message>
    <message>
        <source>Затухание</source>
        <translation>Decay</translation>
    </message>
    <message>
        <source>Палитра</source>
        <translation>Palette</translation>
    </message>
    <message>
        <source>Fire</source>
        <translation>Fire</translation>
    </message>
    <message>
        <source>Electra</source>
        <translation>Electra</translation>
    </message>
    <message>
        <source>GrayScale</source>
        <translation>GrayScale</translation>
    </message>
    <message>
        <source>Portal</source>
        <translation>Portal</translation>
    </message>
    <message>
        <source>Загрузить…</source>
        <translation>Load…</translation>
    </message>
    <message>
        <source>Сохранить…</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>Система линий</source>
        <translation>Line system</translation>
    </message>
    <message>
        <source>Использовать линии</source>
        <translation>Use lines</translation>
    </message>
    <message>
        <source>Число линий</source>
        <translation>Line count</translation>
    </message>
    <message>
        <source>Размер</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Время жизни</source>
        <translation>Lifetime</translation>
    </message>
    <message>
        <source>Кольцо</source>
        <translation>Ring</translation>
    </message>
    <message>
        <source>Использовать кольцо</source>
        <translation>Use ring</translation>
    </message>
    <message>
        <source>Внешний радиус</source>
        <translation>Outer radius</translation>
    </message>
    <message>
        <source>Внутренний радиус</source>
        <translation>Inner radius</translation>
    </message>
    <message>
        <source>Внешняя скорость</source>
        <translation>Outer speed</translation>
    </message>
    <message>
        <source>Внутренняя скорость</source>
        <translation>Inner speed</translation>
    </message>
    <message>
        <source>Плотность %</source>
        <translation>Density %</translation>
    </message>
    <message>
        <source>Полная очистка</source>
        <translation>Full clear</translation>
    </message>
    <message>
        <source>Экспорт…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>Сохранить пресет…</source>
        <translation>Save preset…</translation>
    </message>
    <message>
        <source>Загрузить пресет…</source>
        <translation>Load preset…</translation>
    </message>
    <message>
        <source>Пресет</source>
        <translation>Preset</translation>
    </message>
    <message>
        <source>Центр источников, %</source>
        <translation>Source centre, %</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Без галочки: %1</source>
        <translation>Unticked: %1</translation>
    </message>
    <message>
        <source>Ширина</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>Замкнуть X</source>
        <translation>Wrap X</translation>
    </message>
</context>
<context>
    <name>torvelin::ui::ExportDialog</name>
    <message>
        <source>%1 fps → %2/100 с</source>
        <translation>%1 fps → %2/100 s</translation>
    </message>
    <message>
        <source> (%1 fps в GIF)</source>
        <translation> (%1 fps in the GIF)</translation>
    </message>
    <message>
        <source>Папка для экспорта</source>
        <translation>Export folder</translation>
    </message>
    <message>
        <source>Экспорт</source>
        <translation>Export</translation>
    </message>
    <message>
        <source> кадр.</source>
        <translation> frames</translation>
    </message>
    <message>
        <source>Обзор…</source>
        <translation>Browse…</translation>
    </message>
    <message>
        <source>Формат</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Кадров/сек (GIF, JSON)</source>
        <translation>Frames/sec (GIF, JSON)</translation>
    </message>
    <message>
        <source>Конец цикла</source>
        <translation>Loop end</translation>
    </message>
    <message>
        <source>Папка</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>Имя файла</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>авто</source>
        <translation>auto</translation>
    </message>
    <message>
        <source>Лист %1 пикселей, кадров: %2</source>
        <translation>Sheet of %1 pixels, frames: %2</translation>
    </message>
    <message>
        <source>Внимание: %1</source>
        <translation>Warning: %1</translation>
    </message>
    <message>
        <source>Кадров: %1, каждый %2 пикселей</source>
        <translation>Frames: %1, each of %2 pixels</translation>
    </message>
    <message>
        <source>До обрезки: кадры станут меньше</source>
        <translation>Before trimming: the frames will be smaller</translation>
    </message>
</context>
<context>
    <name>torvelin::ui::MainForm</name>
    <message>
        <source>Сохранить BMP в %1</source>
        <translation>Save BMP to %1</translation>
    </message>
    <message>
        <source>Экспорт уже идёт: дождитесь его конца или отмените его.</source>
        <translation>An export is already running: wait for it to end or cancel it.</translation>
    </message>
    <message>
        <source>%1: «%2». %3</source>
        <translation>%1: “%2”. %3</translation>
    </message>
    <message>
        <source>(нет пресетов)</source>
        <translation>(no presets)</translation>
    </message>
    <message>
        <source>выбрать…</source>
        <translation>choose…</translation>
    </message>
    <message>
        <source>Пресет не загружен</source>
        <translation>Preset not loaded</translation>
    </message>
    <message>
        <source>Настройки не изменились; выберите другой пресет из списка.</source>
        <translation>The settings are unchanged; choose another preset from the list.</translation>
    </message>
    <message>
        <source>Сохранить пресет</source>
        <translation>Save preset</translation>
    </message>
    <message>
        <source>Пресеты (*.json)</source>
        <translation>Presets (*.json)</translation>
    </message>
    <message>
        <source>Пресет не сохранён</source>
        <translation>Preset not saved</translation>
    </message>
    <message>
        <source>Выберите другую папку или другое имя файла.</source>
        <translation>Choose another folder or another file name.</translation>
    </message>
    <message>
        <source>Плавная петля длиннее цикла: уменьшите её в окне «Экспорт…» или увеличьте число кадров.</source>
        <translation>The crossfade loop is longer than the cycle: shorten it in the “Export…” dialog or raise the frame count.</translation>
    </message>
    <message>
        <source>Загрузить пресет</source>
        <translation>Load preset</translation>
    </message>
    <message>
        <source>Настройки не изменились; проверьте файл или выберите другой.</source>
        <translation>The settings are unchanged; check the file or choose another.</translation>
    </message>
    <message>
        <source>Палитры (%1)</source>
        <translation>Palettes (%1)</translation>
    </message>
    <message>
        <source>Загрузить палитру</source>
        <translation>Load palette</translation>
    </message>
    <message>
        <source>Палитра не загружена</source>
        <translation>Palette not loaded</translation>
    </message>
    <message>
        <source>Палитра не изменилась; проверьте файл или выберите другой.</source>
        <translation>The palette is unchanged; check the file or choose another.</translation>
    </message>
    <message>
        <source>Сохранить палитру</source>
        <translation>Save palette</translation>
    </message>
    <message>
        <source>Палитра не сохранена</source>
        <translation>Palette not saved</translation>
    </message>
    <message>
        <source>Выберите другую папку или один из типов файла, предложенных при сохранении.</source>
        <translation>Choose another folder or one of the file types offered when saving.</translation>
    </message>
</context>
</TS>
