<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru" sourcelanguage="en">
<context>
    <name>ExportRunner</name>
    <message>
        <source>Frames: %1. </source>
        <translation>Кадров: %1. </translation>
    </message>
    <message>
        <source>The last frame is black.</source>
        <translation>Последний кадр чёрный.</translation>
    </message>
    <message>
        <source>Not cooled to black: the last frame still holds heat %1 of 255.</source>
        <translation>Не остыл до чёрного: в последнем кадре тепло %1 из 255.</translation>
    </message>
    <message>
        <source>Loop jump: %1</source>
        <translation>Скачок петли: %1</translation>
    </message>
    <message>
        <source> (visible: above %1)</source>
        <translation> (заметен: больше %1)</translation>
    </message>
    <message>
        <source>Export: files written: %1</source>
        <translation>Экспорт: файлов записано %1</translation>
    </message>
    <message>
        <source>Export cancelled: no files were written.</source>
        <translation>Экспорт отменён: файлы не записаны.</translation>
    </message>
    <message>
        <source>Export failed, no files were written: “%1”. Check the folder and the export settings, then export again.</source>
        <translation>Экспорт не выполнен, файлы не записаны: «%1». Проверьте папку и настройки экспорта и повторите экспорт.</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>Экспорт…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>The cycle does not close without a seam: it starts from heat another cycle left. For an exact loop, tick “Full clear” or choose another cycle.</source>
        <translation>Цикл не замыкается без шва: он начинается с тепла, которое оставил другой цикл. Для точной петли включите «Полная очистка» или выберите другой цикл.</translation>
    </message>
</context>
<context>
    <name>TableCaption</name>
    <message>
        <source>BMP</source>
        <translation>BMP</translation>
    </message>
    <message>
        <source>PNG, sheet</source>
        <translation>PNG, лист</translation>
    </message>
    <message>
        <source>PNG, frames</source>
        <translation>PNG, кадры</translation>
    </message>
    <message>
        <source>GIF</source>
        <translation>GIF</translation>
    </message>
    <message>
        <source>Layout</source>
        <translation>Раскладка</translation>
    </message>
    <message>
        <source>Strip</source>
        <translation>Полоса</translation>
    </message>
    <message>
        <source>Column</source>
        <translation>Столбец</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>Сетка</translation>
    </message>
    <message>
        <source>Grid columns</source>
        <translation>Столбцов в сетке</translation>
    </message>
    <message>
        <source>Spacing, px</source>
        <translation>Промежуток, пикс.</translation>
    </message>
    <message>
        <source>Border, px</source>
        <translation>Рамка, пикс.</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>Масштаб</translation>
    </message>
    <message>
        <source>Extruded edges, px</source>
        <translation>Продление краёв, пикс.</translation>
    </message>
    <message>
        <source>Sides are powers of two</source>
        <translation>Стороны — степени двойки</translation>
    </message>
    <message>
        <source>Transparent background</source>
        <translation>Прозрачный фон</translation>
    </message>
    <message>
        <source>Palette PNG</source>
        <translation>PNG с палитрой</translation>
    </message>
    <message>
        <source>JSON metadata beside the file</source>
        <translation>Метаданные JSON рядом с файлом</translation>
    </message>
    <message>
        <source>JSON layout</source>
        <translation>Раскладка JSON</translation>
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
        <source>Frame names</source>
        <translation>Имена кадров</translation>
    </message>
    <message>
        <source>Largest sheet side, px</source>
        <translation>Предел стороны листа, пикс.</translation>
    </message>
    <message>
        <source>Cycle restart</source>
        <translation>Перезапуск цикла</translation>
    </message>
    <message>
        <source>Crossfade loop</source>
        <translation>Плавная петля</translation>
    </message>
    <message>
        <source>Once, to black</source>
        <translation>Один раз, до чёрного</translation>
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
        <source>Trim empty frame edges</source>
        <translation>Обрезать пустые края кадров</translation>
    </message>
    <message>
        <source>Margin around the trim, px</source>
        <translation>Поле вокруг обрезки, пикс.</translation>
    </message>
    <message>
        <source>Godot resource (.tres) beside the file</source>
        <translation>Ресурс Godot (.tres) рядом с файлом</translation>
    </message>
    <message>
        <source>Smallest files (slower)</source>
        <translation>Файлы поменьше (медленнее)</translation>
    </message>
</context>
<context>
    <name>TableHelp</name>
    <message>
        <source>field width in cells</source>
        <translation>ширина поля в клетках</translation>
    </message>
    <message>
        <source>field height in cells</source>
        <translation>высота поля в клетках</translation>
    </message>
    <message>
        <source>seed of the random generator from the first restart on</source>
        <translation>начальное число генератора случайных чисел, с первого перезапуска</translation>
    </message>
    <message>
        <source>frames per cycle</source>
        <translation>кадров в цикле</translation>
    </message>
    <message>
        <source>frames per second of the animation, GIF delays and JSON durations</source>
        <translation>кадров в секунду: анимация, задержки GIF и длительности в JSON</translation>
    </message>
    <message>
        <source>clear the field at every cycle restart</source>
        <translation>очищать поле при каждом перезапуске цикла</translation>
    </message>
    <message>
        <source>heat the cooling filter subtracts</source>
        <translation>тепло, которое вычитает фильтр остывания</translation>
    </message>
    <message>
        <source>five-cell soft blur instead of the nine-cell filter</source>
        <translation>мягкое размытие по пяти клеткам вместо фильтра по девяти</translation>
    </message>
    <message>
        <source>lift the field six rows per frame</source>
        <translation>поднимать поле на шесть строк за кадр</translation>
    </message>
    <message>
        <source>run the diffusion pass</source>
        <translation>выполнять проход диффузии</translation>
    </message>
    <message>
        <source>switch the sparks off</source>
        <translation>выключить искры</translation>
    </message>
    <message>
        <source>spark attempts per frame</source>
        <translation>попыток создать искру за кадр</translation>
    </message>
    <message>
        <source>spark spread</source>
        <translation>разлёт искр</translation>
    </message>
    <message>
        <source>spark minimum radius</source>
        <translation>наименьший радиус искры</translation>
    </message>
    <message>
        <source>switch the lines off</source>
        <translation>выключить линии</translation>
    </message>
    <message>
        <source>line attempts per frame</source>
        <translation>попыток создать линию за кадр</translation>
    </message>
    <message>
        <source>line length scale</source>
        <translation>масштаб длины линий</translation>
    </message>
    <message>
        <source>line lifetime in frames</source>
        <translation>время жизни линии в кадрах</translation>
    </message>
    <message>
        <source>switch the ring off</source>
        <translation>выключить кольцо</translation>
    </message>
    <message>
        <source>ring outer radius at cycle start</source>
        <translation>внешний радиус кольца в начале цикла</translation>
    </message>
    <message>
        <source>ring inner radius at cycle start</source>
        <translation>внутренний радиус кольца в начале цикла</translation>
    </message>
    <message>
        <source>outer radius growth in fifths of a cell per frame</source>
        <translation>рост внешнего радиуса в пятых долях клетки за кадр</translation>
    </message>
    <message>
        <source>inner radius growth in fifths of a cell per frame</source>
        <translation>рост внутреннего радиуса в пятых долях клетки за кадр</translation>
    </message>
    <message>
        <source>ring density in percent</source>
        <translation>плотность кольца в процентах</translation>
    </message>
    <message>
        <source>sources&apos; centre across the field, in percent of its width</source>
        <translation>центр источников по горизонтали, в процентах ширины поля</translation>
    </message>
    <message>
        <source>sources&apos; centre down the field, in percent of its height</source>
        <translation>центр источников по вертикали, в процентах высоты поля</translation>
    </message>
    <message>
        <source>frames on a sheet</source>
        <translation>расположение кадров на листе</translation>
    </message>
    <message>
        <source>columns of the grid layout</source>
        <translation>столбцов в раскладке сеткой</translation>
    </message>
    <message>
        <source>pixels between frames on a sheet</source>
        <translation>пикселей между кадрами на листе</translation>
    </message>
    <message>
        <source>pixels around a sheet</source>
        <translation>пикселей вокруг листа</translation>
    </message>
    <message>
        <source>whole-number scale of every frame, nearest neighbour</source>
        <translation>целый масштаб каждого кадра, по ближайшему соседу</translation>
    </message>
    <message>
        <source>pixels of each frame&apos;s edge repeated around it on a sheet</source>
        <translation>пикселей края каждого кадра, повторённых вокруг него на листе</translation>
    </message>
    <message>
        <source>pad each side of a sheet or frame file to a power of two</source>
        <translation>дополнять каждую сторону листа или файла кадра до степени двойки</translation>
    </message>
    <message>
        <source>transparent background instead of black</source>
        <translation>прозрачный фон вместо чёрного</translation>
    </message>
    <message>
        <source>palette PNG: the palette&apos;s colours, alpha per entry</source>
        <translation>PNG с палитрой: цвета палитры, прозрачность у каждого цвета</translation>
    </message>
    <message>
        <source>sprite-sheet metadata in NAME.json</source>
        <translation>метаданные листа спрайтов в ИМЯ.json</translation>
    </message>
    <message>
        <source>frames in the metadata (array: a list of named frames; hash: an object keyed by name)</source>
        <translation>кадры в метаданных (array: список именованных кадров; hash: объект с именами кадров в ключах)</translation>
    </message>
    <message>
        <source>names of the frames in the metadata: {frame} is the index, {title} the output&apos;s name without extension</source>
        <translation>имена кадров в метаданных: {frame} — номер кадра, {title} — имя выходного файла без расширения</translation>
    </message>
    <message>
        <source>join the field&apos;s left and right edges, so frames tile side by side</source>
        <translation>соединить левый и правый края поля, чтобы кадры стыковались бок о бок</translation>
    </message>
    <message>
        <source>width of the sources&apos; segment across the centre, in percent of the field&apos;s width</source>
        <translation>ширина отрезка источников через центр, в процентах от ширины поля</translation>
    </message>
    <message>
        <source>largest sheet side in pixels; larger sheets are refused (raise it to 8192 for desktop WebGL, 16384 for desktop GPUs)</source>
        <translation>наибольшая сторона листа в пикселях; лист больше не создаётся (для WebGL на компьютере можно 8192, для видеокарт компьютера 16384)</translation>
    </message>
    <message>
        <source>crop every frame to one rectangle: the lit pixels of the whole cycle; the metadata keeps each frame&apos;s place in the full frame</source>
        <translation>обрезать каждый кадр до одного прямоугольника: светящихся пикселей всего цикла; метаданные хранят место кадра в полном кадре</translation>
    </message>
    <message>
        <source>unlit pixels kept around the trimmed rectangle, within the frame</source>
        <translation>тёмные пиксели, оставляемые вокруг обрезанного прямоугольника, в пределах кадра</translation>
    </message>
    <message>
        <source>Godot 3 SpriteFrames in NAME.tres: the frames, speed and loop flag</source>
        <translation>SpriteFrames для Godot 3 в NAME.tres: кадры, скорость и признак повтора</translation>
    </message>
    <message>
        <source>smaller files, slower: PNGs of few colours as palette PNGs, the best of several compressions, GIF frames cropped to what changed; the same pixels</source>
        <translation>файлы поменьше, но медленнее: PNG из немногих цветов — с палитрой, лучшее из нескольких сжатий, кадры GIF обрезаны до изменившегося; пиксели те же</translation>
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
        <source>Soft blur</source>
        <translation>Лёгкое размытее</translation>
    </message>
    <message>
        <source>System settings</source>
        <translation>Системные настройки</translation>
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
        <source>Frame count</source>
        <translation>Число кадров</translation>
    </message>
    <message>
        <source>Frames/sec</source>
        <translation>Кадров/сек</translation>
    </message>
    <message>
        <source>Particle system</source>
        <translation>Система частиц</translation>
    </message>
    <message>
        <source>Use particles</source>
        <translation>Использовать частицы</translation>
    </message>
    <message>
        <source>Particle count</source>
        <translation>Число частиц</translation>
    </message>
    <message>
        <source>Spread</source>
        <translation>Разлёт</translation>
    </message>
    <message>
        <source>Min radius</source>
        <translation>Min радиус</translation>
    </message>
    <message>
        <source>Decay</source>
        <translation>Затухание</translation>
    </message>
    <message>
        <source>Palette</source>
        <translation>Палитра</translation>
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
        <source>Load…</source>
        <translation>Загрузить…</translation>
    </message>
    <message>
        <source>Save…</source>
        <translation>Сохранить…</translation>
    </message>
    <message>
        <source>Line system</source>
        <translation>Система линий</translation>
    </message>
    <message>
        <source>Use lines</source>
        <translation>Использовать линии</translation>
    </message>
    <message>
        <source>Line count</source>
        <translation>Число линий</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Размер</translation>
    </message>
    <message>
        <source>Lifetime</source>
        <translation>Время жизни</translation>
    </message>
    <message>
        <source>Ring</source>
        <translation>Кольцо</translation>
    </message>
    <message>
        <source>Use ring</source>
        <translation>Использовать кольцо</translation>
    </message>
    <message>
        <source>Outer radius</source>
        <translation>Внешний радиус</translation>
    </message>
    <message>
        <source>Inner radius</source>
        <translation>Внутренний радиус</translation>
    </message>
    <message>
        <source>Outer speed</source>
        <translation>Внешняя скорость</translation>
    </message>
    <message>
        <source>Inner speed</source>
        <translation>Внутренняя скорость</translation>
    </message>
    <message>
        <source>Density %</source>
        <translation>Плотность %</translation>
    </message>
    <message>
        <source>Full clear</source>
        <translation>Полная очистка</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>Экспорт…</translation>
    </message>
    <message>
        <source>Save preset…</source>
        <translation>Сохранить пресет…</translation>
    </message>
    <message>
        <source>Load preset…</source>
        <translation>Загрузить пресет…</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Пресет</translation>
    </message>
    <message>
        <source>Source centre, %</source>
        <translation>Центр источников, %</translation>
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
        <source>Unticked: %1</source>
        <translation>Без галочки: %1</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Ширина</translation>
    </message>
    <message>
        <source>Wrap X</source>
        <translation>Замкнуть X</translation>
    </message>
</context>
<context>
    <name>torvelin::ui::ExportDialog</name>
    <message>
        <source>%1 fps → %2/100 s</source>
        <translation>%1 fps → %2/100 с</translation>
    </message>
    <message>
        <source> (%1 fps in the GIF)</source>
        <translation> (%1 fps в GIF)</translation>
    </message>
    <message>
        <source>Export folder</source>
        <translation>Папка для экспорта</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Экспорт</translation>
    </message>
    <message>
        <source> frames</source>
        <translation> кадр.</translation>
    </message>
    <message>
        <source>Browse…</source>
        <translation>Обзор…</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Формат</translation>
    </message>
    <message>
        <source>Frames/sec (GIF, JSON)</source>
        <translation>Кадров/сек (GIF, JSON)</translation>
    </message>
    <message>
        <source>Loop end</source>
        <translation>Конец цикла</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Папка</translation>
    </message>
    <message>
        <source>File name</source>
        <translation>Имя файла</translation>
    </message>
    <message>
        <source>auto</source>
        <translation>авто</translation>
    </message>
    <message>
        <source>Sheet of %1 pixels, frames: %2</source>
        <translation>Лист %1 пикселей, кадров: %2</translation>
    </message>
    <message>
        <source>Warning: %1</source>
        <translation>Внимание: %1</translation>
    </message>
    <message>
        <source>Frames: %1, each of %2 pixels</source>
        <translation>Кадров: %1, каждый %2 пикселей</translation>
    </message>
    <message>
        <source>Before trimming: the frames will be smaller</source>
        <translation>До обрезки: кадры станут меньше</translation>
    </message>
    <message>
        <source>Which cycle from the start of the animation to export: the same files as torvelin-render writes with the same preset and --cycle</source>
        <translation>Какой цикл от начала анимации записать: файлы те же, что у torvelin-render с тем же пресетом и --cycle</translation>
    </message>
    <message>
        <source>Cycle</source>
        <translation>Цикл</translation>
    </message>
</context>
<context>
    <name>torvelin::ui::MainForm</name>
    <message>
        <source>Save BMP to %1</source>
        <translation>Сохранить BMP в %1</translation>
    </message>
    <message>
        <source>An export is already running: wait for it to end or cancel it.</source>
        <translation>Экспорт уже идёт: дождитесь его конца или отмените его.</translation>
    </message>
    <message>
        <source>(no presets)</source>
        <translation>(нет пресетов)</translation>
    </message>
    <message>
        <source>choose…</source>
        <translation>выбрать…</translation>
    </message>
    <message>
        <source>Preset not loaded</source>
        <translation>Пресет не загружен</translation>
    </message>
    <message>
        <source>The settings are unchanged; choose another preset from the list.</source>
        <translation>Настройки не изменились; выберите другой пресет из списка.</translation>
    </message>
    <message>
        <source>Save preset</source>
        <translation>Сохранить пресет</translation>
    </message>
    <message>
        <source>Presets (*.json)</source>
        <translation>Пресеты (*.json)</translation>
    </message>
    <message>
        <source>Preset not saved</source>
        <translation>Пресет не сохранён</translation>
    </message>
    <message>
        <source>Choose another folder or another file name.</source>
        <translation>Выберите другую папку или другое имя файла.</translation>
    </message>
    <message>
        <source>The crossfade loop is longer than the cycle: shorten it in the “Export…” dialog or raise the frame count.</source>
        <translation>Плавная петля длиннее цикла: уменьшите её в окне «Экспорт…» или увеличьте число кадров.</translation>
    </message>
    <message>
        <source>Load preset</source>
        <translation>Загрузить пресет</translation>
    </message>
    <message>
        <source>The settings are unchanged; check the file or choose another.</source>
        <translation>Настройки не изменились; проверьте файл или выберите другой.</translation>
    </message>
    <message>
        <source>Palettes (%1)</source>
        <translation>Палитры (%1)</translation>
    </message>
    <message>
        <source>Load palette</source>
        <translation>Загрузить палитру</translation>
    </message>
    <message>
        <source>Palette not loaded</source>
        <translation>Палитра не загружена</translation>
    </message>
    <message>
        <source>The palette is unchanged; check the file or choose another.</source>
        <translation>Палитра не изменилась; проверьте файл или выберите другой.</translation>
    </message>
    <message>
        <source>Save palette</source>
        <translation>Сохранить палитру</translation>
    </message>
    <message>
        <source>Palette not saved</source>
        <translation>Палитра не сохранена</translation>
    </message>
    <message>
        <source>Choose another folder or one of the file types offered when saving.</source>
        <translation>Выберите другую папку или один из типов файла, предложенных при сохранении.</translation>
    </message>
    <message>
        <source>%1: “%2”. %3</source>
        <translation>%1: «%2». %3</translation>
    </message>
</context>
</TS>
