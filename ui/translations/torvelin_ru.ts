<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru" sourcelanguage="en">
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
</context>
</TS>
