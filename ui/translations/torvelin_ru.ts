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
    <message>
        <source>Putting the files in place…</source>
        <translation>Файлы ставятся на место…</translation>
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
        <source>Split a sheet over the limit</source>
        <translation>Делить лист сверх предела</translation>
    </message>
    <message>
        <source>Anchor x,y</source>
        <translation>Точка привязки x,y</translation>
    </message>
    <message>
        <source>Godot version</source>
        <translation>Версия Godot</translation>
    </message>
    <message>
        <source>Godot 3 (AnimatedSprite)</source>
        <translation>Godot 3 (AnimatedSprite)</translation>
    </message>
    <message>
        <source>Godot 4 (AnimatedSprite2D)</source>
        <translation>Godot 4 (AnimatedSprite2D)</translation>
    </message>
    <message>
        <source>Smallest files (slower)</source>
        <translation>Файлы поменьше (медленнее)</translation>
    </message>
</context>
<context>
    <name>TableHelp</name>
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
        <source>X: field width in cells; wider gives the fire more room across</source>
        <translation>X: ширина поля в клетках; чем шире, тем больше места огню в ширину</translation>
    </message>
    <message>
        <source>Y: field height in cells; taller gives the flames more room to rise</source>
        <translation>Y: высота поля в клетках; чем выше, тем больше места пламени подняться</translation>
    </message>
    <message>
        <source>Wrap X: join the field&apos;s left and right edges, so frames tile side by side</source>
        <translation>Замкнуть X: соединить левый и правый края поля, чтобы кадры стыковались бок о бок</translation>
    </message>
    <message>
        <source>RandSeed: the random generator&apos;s seed from the first restart on; another seed, another fire</source>
        <translation>RandSeed: начальное число генератора случайных чисел с первого перезапуска; другое число — другой огонь</translation>
    </message>
    <message>
        <source>Frame count: frames per cycle; more make a longer loop</source>
        <translation>Число кадров: кадров в цикле; чем больше, тем длиннее петля</translation>
    </message>
    <message>
        <source>Frames/sec: playback rate of the animation, GIF and JSON; more play the loop faster</source>
        <translation>Кадров/сек: скорость анимации, GIF и JSON; чем больше, тем быстрее идёт петля</translation>
    </message>
    <message>
        <source>Full clear: clear the field at every cycle restart, so each cycle starts from black</source>
        <translation>Полная очистка: очищать поле при каждом перезапуске цикла, чтобы цикл начинался с чёрного</translation>
    </message>
    <message>
        <source>Decay: heat the cooling filter takes away each frame; more give shorter, dimmer flames</source>
        <translation>Затухание: тепло, которое фильтр остывания отнимает за кадр; чем больше, тем короче и тусклее пламя</translation>
    </message>
    <message>
        <source>Soft blur: a five-cell blur for the nine-cell filter; heat spreads more, decay bites harder</source>
        <translation>Лёгкое размытее: размытие по пяти клеткам вместо фильтра по девяти; тепло расходится сильнее, затухание действует сильнее</translation>
    </message>
    <message>
        <source>Move Up: lift the field six rows per frame, so the fire streams upward</source>
        <translation>Move Up: поднимать поле на шесть строк за кадр, чтобы огонь струился вверх</translation>
    </message>
    <message>
        <source>Diffusion: swap random neighbouring cells every frame, so the flames look ragged</source>
        <translation>Diffusion: менять местами случайные соседние клетки каждый кадр, чтобы пламя было рваным</translation>
    </message>
    <message>
        <source>Use particles unticked: no sparks are born; the lines and the ring still burn</source>
        <translation>Использовать частицы, без галочки: искры не рождаются; линии и кольцо горят по-прежнему</translation>
    </message>
    <message>
        <source>Particle count: spark attempts per frame; more give a denser spray of sparks</source>
        <translation>Число частиц: попыток создать искру за кадр; чем больше, тем гуще сноп искр</translation>
    </message>
    <message>
        <source>Spread: a spark&apos;s largest step per frame; more fling the sparks farther apart</source>
        <translation>Разлёт: наибольший шаг искры за кадр; чем больше, тем дальше разлетаются искры</translation>
    </message>
    <message>
        <source>Min radius: a spark cloud&apos;s smallest radius; more give bigger, sparser sparks</source>
        <translation>Min радиус: наименьший радиус облака искры; чем больше, тем крупнее и реже искры</translation>
    </message>
    <message>
        <source>Use lines unticked: no lines are drawn; the sparks and the ring still burn</source>
        <translation>Использовать линии, без галочки: линии не рисуются; искры и кольцо горят по-прежнему</translation>
    </message>
    <message>
        <source>Line count: line attempts per frame; more give more streaks of flame</source>
        <translation>Число линий: попыток создать линию за кадр; чем больше, тем больше языков пламени</translation>
    </message>
    <message>
        <source>Size: line length scale; more give longer lines reaching farther out</source>
        <translation>Размер: масштаб длины линий; чем больше, тем длиннее линии и дальше они тянутся</translation>
    </message>
    <message>
        <source>Lifetime: frames each line burns; more keep lines longer, none start late in the cycle</source>
        <translation>Время жизни: сколько кадров горит линия; чем больше, тем дольше линии и раньше в цикле перестают появляться новые</translation>
    </message>
    <message>
        <source>Use ring unticked: no ring is drawn; the sparks and the lines still burn</source>
        <translation>Использовать кольцо, без галочки: кольцо не рисуется; искры и линии горят по-прежнему</translation>
    </message>
    <message>
        <source>Outer radius: the ring&apos;s outer radius at cycle start; more start a wider ring</source>
        <translation>Внешний радиус: внешний радиус кольца в начале цикла; чем больше, тем шире кольцо в начале</translation>
    </message>
    <message>
        <source>Inner radius: the ring&apos;s inner radius at cycle start; nearer the outer, a thinner ring</source>
        <translation>Внутренний радиус: внутренний радиус кольца в начале цикла; чем ближе к внешнему, тем тоньше кольцо</translation>
    </message>
    <message>
        <source>Outer speed: outer radius growth in fifths of a cell per frame; more widen the ring faster</source>
        <translation>Внешняя скорость: рост внешнего радиуса в пятых долях клетки за кадр; чем больше, тем быстрее растёт кольцо</translation>
    </message>
    <message>
        <source>Inner speed: inner radius growth in fifths of a cell per frame; more widen its hole faster</source>
        <translation>Внутренняя скорость: рост внутреннего радиуса в пятых долях клетки за кадр; чем больше, тем быстрее растёт дыра в кольце</translation>
    </message>
    <message>
        <source>Density %: ring points per hundred cells of its area; more give a more solid ring</source>
        <translation>Плотность %: точек кольца на сто клеток его площади; чем больше, тем сплошнее кольцо</translation>
    </message>
    <message>
        <source>X: the sources&apos; centre across the field, in percent of its width; more move it right</source>
        <translation>X: центр источников по горизонтали, в процентах ширины поля; чем больше, тем правее</translation>
    </message>
    <message>
        <source>Y: the sources&apos; centre down the field, in percent of its height; more move it down</source>
        <translation>Y: центр источников по вертикали, в процентах высоты поля; чем больше, тем ниже</translation>
    </message>
    <message>
        <source>Width: the sources&apos; segment across the centre, in percent of the field&apos;s width; more spread sparks and lines sideways</source>
        <translation>Ширина: отрезок источников через центр, в процентах ширины поля; чем больше, тем шире по сторонам искры и линии</translation>
    </message>
    <message>
        <source>a sheet larger than --max-size is written as several sheets NAME_0, NAME_1 ... within it, which the metadata lists as textures</source>
        <translation>лист больше --max-size записывается несколькими листами NAME_0, NAME_1 ... в его пределах, метаданные перечисляют их как текстуры</translation>
    </message>
    <message>
        <source>the point of the whole frame a sprite&apos;s position means, in fractions of its width and height (0.5,1: the middle of the bottom edge), in every frame&apos;s metadata; without it the preset&apos;s anchor if it holds one, else none, and engines take their own</source>
        <translation>точка целого кадра, которую означает положение спрайта, в долях его ширины и высоты (0.5,1: середина нижнего края), в метаданных каждого кадра; без неё берётся точка пресета, если он её хранит, иначе точка не записывается, и движки берут свою</translation>
    </message>
    <message>
        <source>Godot SpriteFrames in NAME.tres (3 unless --godot-version says 4): the frames, speed and loop flag</source>
        <translation>SpriteFrames для Godot в NAME.tres (для Godot 3, если --godot-version не говорит 4): кадры, скорость и признак повтора</translation>
    </message>
    <message>
        <source>the Godot the resource is for (3: SpriteFrames for AnimatedSprite; 4: SpriteFrames for AnimatedSprite2D, format 3)</source>
        <translation>для какой версии Godot ресурс (3: SpriteFrames для AnimatedSprite; 4: SpriteFrames для AnimatedSprite2D, формат 3)</translation>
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
        <source>Width</source>
        <translation>Ширина</translation>
    </message>
    <message>
        <source>Wrap X</source>
        <translation>Замкнуть X</translation>
    </message>
    <message>
        <source> (fixed at %1 in the window)</source>
        <translation> (в окне всегда %1)</translation>
    </message>
    <message>
        <source> The arrows and the Up and Down keys change it in steps of %1.</source>
        <translation> Стрелки и клавиши вверх и вниз меняют его с шагом %1.</translation>
    </message>
    <message>
        <source>A new RandSeed from the clock: another fire from the same settings</source>
        <translation>Новый RandSeed по часам: другой огонь при тех же настройках</translation>
    </message>
    <message>
        <source>Colour the fire with the Fire palette from the next frame</source>
        <translation>Раскрасить огонь палитрой Fire со следующего кадра</translation>
    </message>
    <message>
        <source>Colour the fire with the Electra palette from the next frame</source>
        <translation>Раскрасить огонь палитрой Electra со следующего кадра</translation>
    </message>
    <message>
        <source>Colour the fire with the GrayScale palette from the next frame</source>
        <translation>Раскрасить огонь палитрой GrayScale со следующего кадра</translation>
    </message>
    <message>
        <source>Colour the fire with the Portal palette from the next frame</source>
        <translation>Раскрасить огонь палитрой Portal со следующего кадра</translation>
    </message>
    <message>
        <source>Load a palette file: GIMP, HEX, JASC-PAL or a PNG strip</source>
        <translation>Загрузить файл палитры: GIMP, HEX, JASC-PAL или полосу PNG</translation>
    </message>
    <message>
        <source>Save the palette in use as a file of the type chosen</source>
        <translation>Сохранить текущую палитру в файл выбранного типа</translation>
    </message>
    <message>
        <source>Export the loop as a sheet, numbered frames or a GIF, with a preview of what is written</source>
        <translation>Экспортировать петлю листом, пронумерованными кадрами или GIF, с предпросмотром того, что будет записано</translation>
    </message>
    <message>
        <source>Save the settings, the palette and the export&apos;s loop, trim and anchor as a preset file</source>
        <translation>Сохранить настройки, палитру, петлю, обрезку и точку привязки экспорта в файл пресета</translation>
    </message>
    <message>
        <source>Load a preset file</source>
        <translation>Загрузить файл пресета</translation>
    </message>
    <message>
        <source>Load a shipped preset with one click</source>
        <translation>Загрузить готовый пресет одним щелчком</translation>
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
        <source>Frames: %1, each of %2 pixels</source>
        <translation>Кадров: %1, каждый %2 пикселей</translation>
    </message>
    <message>
        <source>Which cycle from the start of the animation to export: the same files as torvelin-render writes with the same preset and --cycle</source>
        <translation>Какой цикл от начала анимации записать: файлы те же, что у torvelin-render с тем же пресетом и --cycle</translation>
    </message>
    <message>
        <source>Cycle</source>
        <translation>Цикл</translation>
    </message>
    <message>
        <source>Give the file a name.</source>
        <translation>Дайте файлу имя.</translation>
    </message>
    <message>
        <source>The file name “%1” names a folder: give the name alone and choose the folder with “Browse…”.</source>
        <translation>Имя файла «%1» указывает папку: введите только имя, а папку выберите кнопкой «Обзор…».</translation>
    </message>
    <message>
        <source>“%1”</source>
        <translation>«%1»</translation>
    </message>
    <message>
        <source>%1: %2 is outside %3..%4</source>
        <translation>%1: %2 вне диапазона %3..%4</translation>
    </message>
    <message>
        <source>%1 does not apply to the format “%2”</source>
        <translation>%1 не подходит к формату «%2»</translation>
    </message>
    <message>
        <source>%1 does not apply with these choices</source>
        <translation>%1 не подходит к выбранному</translation>
    </message>
    <message>
        <source>%1 is not valid text at character %2</source>
        <translation>%1: неверный текст в символе %2</translation>
    </message>
    <message>
        <source>A sheet of %1 × %2 pixels has a side above the limit of %3 (%4): choose the grid layout, a smaller scale or a higher limit.</source>
        <translation>Лист %1 × %2 пикселей: сторона больше предела %3 (%4). Выберите раскладку сеткой, меньший масштаб или больший предел.</translation>
    </message>
    <message>
        <source>A sheet of %1 × %2 pixels holds more pixels than an export can: choose the grid layout, a smaller scale or fewer frames.</source>
        <translation>Лист %1 × %2 пикселей больше, чем может записать экспорт: выберите раскладку сеткой, меньший масштаб или меньше кадров.</translation>
    </message>
    <message>
        <source>The frame rate is outside its range.</source>
        <translation>Частота кадров вне допустимого диапазона.</translation>
    </message>
    <message>
        <source>The crossfade is longer than the cycle: shorten it or raise the frame count.</source>
        <translation>Плавная петля длиннее цикла: уменьшите её или увеличьте число кадров.</translation>
    </message>
    <message>
        <source>Every file the export writes, with its full path</source>
        <translation>Все файлы, которые запишет экспорт, с полными путями</translation>
    </message>
    <message>
        <source>Preview…</source>
        <translation>Предпросмотр…</translation>
    </message>
    <message>
        <source>Open a window that plays the loop exactly as the export writes it (Ctrl+P)</source>
        <translation>Открыть окно, где петля играет точно так, как её запишет экспорт (Ctrl+P)</translation>
    </message>
    <message>
        <source>Write the files listed above</source>
        <translation>Записать перечисленные файлы</translation>
    </message>
    <message>
        <source>Close without exporting</source>
        <translation>Закрыть без экспорта</translation>
    </message>
    <message>
        <source>Choose the folder the files are written to</source>
        <translation>Выбрать папку, в которую записываются файлы</translation>
    </message>
    <message>
        <source>The folder the files are written to</source>
        <translation>Папка, в которую записываются файлы</translation>
    </message>
    <message>
        <source>The name of the file, without a folder; the format&apos;s extension is added</source>
        <translation>Имя файла без папки; расширение формата добавляется</translation>
    </message>
    <message>
        <source>The kind of file the export writes</source>
        <translation>Какой файл записывает экспорт</translation>
    </message>
    <message>
        <source>The rate the files play at: GIF delays, JSON durations</source>
        <translation>Скорость воспроизведения файлов: задержки GIF, длительности в JSON</translation>
    </message>
    <message>
        <source>How the exported cycle ends: its last frame leads into the first</source>
        <translation>Как заканчивается записанный цикл: его последний кадр переходит в первый</translation>
    </message>
    <message>
        <source>Frames blended across the end of a crossfade loop</source>
        <translation>Кадров, смешанных на стыке плавной петли</translation>
    </message>
    <message>
        <source>Warning: a side above %1 pixels, more than many mobile GPUs and WebGL implementations accept</source>
        <translation>Внимание: сторона больше %1 пикселей, больше, чем принимают многие мобильные видеокарты и реализации WebGL</translation>
    </message>
    <message>
        <source>Trimmed to %1 of the %2 frame</source>
        <translation>Обрезано до %1 из кадра %2</translation>
    </message>
    <message>
        <source>Choose the folder the files are written to.</source>
        <translation>Выберите папку, в которую записываются файлы.</translation>
    </message>
    <message>
        <source>%1 need {frame}, the frame&apos;s number, and may hold {title}, the file&apos;s name</source>
        <translation>%1: нужен {frame}, номер кадра; можно добавить {title}, имя файла</translation>
    </message>
    <message>
        <source>The metadata cannot name the picture “%1”: its name is not valid text. Rename the file, or untick %2 and %3.</source>
        <translation>Метаданные не могут назвать картинку «%1»: её имя — не допустимый текст. Переименуйте файл или снимите галочки %2 и %3.</translation>
    </message>
    <message>
        <source>The frames use every entry of this palette, and the background needs one of its own: untick %1 or choose another palette.</source>
        <translation>Кадры занимают все цвета этой палитры, а фону нужен свой: снимите галочку %1 или выберите другую палитру.</translation>
    </message>
    <message>
        <source>%1 is not X,Y: two fractions of the frame from 0 to 1, such as 0.5,1 for the middle of the bottom edge</source>
        <translation>%1 — не X,Y: нужны две доли кадра от 0 до 1, например 0.5,1 для середины нижнего края</translation>
    </message>
</context>
<context>
    <name>torvelin::ui::ExportPreviewWindow</name>
    <message>
        <source>Export preview</source>
        <translation>Предпросмотр экспорта</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Пауза</translation>
    </message>
    <message>
        <source>Play or pause (Space)</source>
        <translation>Играть или пауза (Пробел)</translation>
    </message>
    <message>
        <source>◀</source>
        <translation>◀</translation>
    </message>
    <message>
        <source>One frame back (Left)</source>
        <translation>На кадр назад (Влево)</translation>
    </message>
    <message>
        <source>▶</source>
        <translation>▶</translation>
    </message>
    <message>
        <source>One frame on (Right)</source>
        <translation>На кадр вперёд (Вправо)</translation>
    </message>
    <message>
        <source>The frame on show</source>
        <translation>Показанный кадр</translation>
    </message>
    <message>
        <source>Zoom: every pixel as a square of 1 to 8 screen pixels</source>
        <translation>Увеличение: каждый пиксель — квадрат от 1 до 8 пикселей экрана</translation>
    </message>
    <message>
        <source>Checkerboard</source>
        <translation>Шахматка</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Чёрный</translation>
    </message>
    <message>
        <source>White</source>
        <translation>Белый</translation>
    </message>
    <message>
        <source>Grey</source>
        <translation>Серый</translation>
    </message>
    <message>
        <source>What shows through a transparent background</source>
        <translation>Что видно сквозь прозрачный фон</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Увеличение</translation>
    </message>
    <message>
        <source>Under transparency</source>
        <translation>Под прозрачным</translation>
    </message>
    <message>
        <source>Loop</source>
        <translation>Петля</translation>
    </message>
    <message>
        <source>Sheet</source>
        <translation>Лист</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Играть</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 из %2</translation>
    </message>
    <message>
        <source>Nothing to show: the export would be refused.</source>
        <translation>Показывать нечего: экспорт был бы отклонён.</translation>
    </message>
    <message>
        <source>%1 frames at %2 fps</source>
        <translation>Кадров: %1, %2 кадр./сек</translation>
    </message>
    <message>
        <source>, played once: it stops on its last frame</source>
        <translation>, играет один раз: останавливается на последнем кадре</translation>
    </message>
    <message>
        <source>, played in a loop</source>
        <translation>, играет по кругу</translation>
    </message>
    <message>
        <source>Trimmed to %1 × %2 at (%3, %4) of the %5 × %6 frame</source>
        <translation>Обрезано до %1 × %2 в точке (%3, %4) кадра %5 × %6</translation>
    </message>
    <message>
        <source>Wrap X: shown three times side by side</source>
        <translation>Замкнуть X: показано три раза бок о бок</translation>
    </message>
    <message>
        <source>This format writes no sheet.</source>
        <translation>Этот формат не записывает лист.</translation>
    </message>
    <message>
        <source>Sheet of %1 × %2 pixels, shown at 1/%3</source>
        <translation>Лист %1 × %2 пикселей, показан в 1/%3</translation>
    </message>
    <message>
        <source>Sheet of %1 × %2 pixels</source>
        <translation>Лист %1 × %2 пикселей</translation>
    </message>
    <message>
        <source>Colour…</source>
        <translation>Цвет…</translation>
    </message>
    <message>
        <source>Colour under transparency</source>
        <translation>Цвет под прозрачным</translation>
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
    <message>
        <source>Record the next whole cycle as one BMP strip in %1</source>
        <translation>Записать следующий цикл целиком одной полосой BMP в %1</translation>
    </message>
    <message>
        <source>The cycle is saved as “%1”.</source>
        <translation>Цикл сохранён как «%1».</translation>
    </message>
    <message>
        <source>The folder “%1” does not exist. Create it and export there?</source>
        <translation>Папки «%1» нет. Создать её и экспортировать туда?</translation>
    </message>
    <message>
        <source>The folder “%1” could not be created. Choose another folder.</source>
        <translation>Не удалось создать папку «%1». Выберите другую папку.</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) of this export exist already. Replace them?</source>
        <translation>
            <numerusform>%n файл этого экспорта уже есть. Заменить?</numerusform>
            <numerusform>%n файла этого экспорта уже есть. Заменить?</numerusform>
            <numerusform>%n файлов этого экспорта уже есть. Заменить?</numerusform>
        </translation>
    </message>
    <message>
        <source>An export is putting its files in place: wait a moment for it to end.</source>
        <translation>Экспорт ставит файлы на место: подождите, пока он закончится.</translation>
    </message>
</context>
</TS>
