// The words of placeholder text: for Latin, Spanish and Russian the words that open
// the first text of an expansion and the pool the other words are drawn from.
#include "Plugins/Expando/ZCEngine.h"

namespace TE {
namespace Expando {

// Fills a pair of lists for each language: an opening sequence, whose order matters because it
// reads as a phrase, and a pool of single entries. Each list is assigned whole instead of being
// appended to, so a second call leaves the same contents and does not double them. The entries are
// lower case and carry no sentence punctuation, so capitals, commas and full stops have to come
// from the code that joins them.
void CZCEngine::BuildWordLists()
{
    // Eight entries in the order of the familiar "lorem ipsum" opening; sorting or shuffling them
    // would lose the phrase. They hold no commas, although the usual printed form has one after
    // "amet".
    latinFirst = {
        L"lorem", L"ipsum", L"dolor", L"sit", L"amet", L"consectetur", L"adipisicing", L"elit"};
    // Some opening words, such as "ipsum", "dolor", "sit", "amet" and "consectetur", are here too,
    // so they can come up again after the opening; "lorem" is not, which keeps it to the opening
    // phrase. Entries range from the single letter "a" to long words like "exercitationem", so a
    // text of a given number of words has no fixed length in characters.
    latinPool = {
        L"exercitationem", L"perferendis", L"perspiciatis", L"laborum", L"eveniet", L"sunt", L"iure", L"nam",
        L"nobis", L"eum", L"cum", L"officiis", L"excepturi", L"odio", L"consectetur", L"quasi", L"aut",
        L"quisquam", L"vel", L"eligendi", L"itaque", L"non", L"odit", L"tempore", L"quaerat", L"dignissimos",
        L"facilis", L"neque", L"nihil", L"expedita", L"vitae", L"vero", L"ipsum", L"nisi", L"animi",
        L"cumque", L"pariatur", L"velit", L"modi", L"natus", L"iusto", L"eaque", L"sequi", L"illo", L"sed",
        L"ex", L"et", L"voluptatibus", L"tempora", L"veritatis", L"ratione", L"assumenda", L"incidunt",
        L"nostrum", L"placeat", L"aliquid", L"fuga", L"provident", L"praesentium", L"rem", L"necessitatibus",
        L"suscipit", L"adipisci", L"quidem", L"possimus", L"voluptas", L"debitis", L"sint", L"accusantium",
        L"unde", L"sapiente", L"voluptate", L"qui", L"aspernatur", L"laudantium", L"soluta", L"amet", L"quo",
        L"aliquam", L"saepe", L"culpa", L"libero", L"ipsa", L"dicta", L"reiciendis", L"nesciunt",
        L"doloribus", L"autem", L"impedit", L"minima", L"maiores", L"repudiandae", L"ipsam", L"obcaecati",
        L"ullam", L"enim", L"totam", L"delectus", L"ducimus", L"quis", L"voluptates", L"dolores",
        L"molestiae", L"harum", L"dolorem", L"quia", L"voluptatem", L"molestias", L"magni", L"distinctio",
        L"omnis", L"illum", L"dolorum", L"voluptatum", L"ea", L"quas", L"quam", L"corporis", L"quae",
        L"blanditiis", L"atque", L"deserunt", L"laboriosam", L"earum", L"consequuntur", L"hic",
        L"cupiditate", L"quibusdam", L"accusamus", L"ut", L"rerum", L"error", L"minus", L"eius", L"ab",
        L"ad", L"nemo", L"fugit", L"officia", L"at", L"in", L"id", L"quos", L"reprehenderit", L"numquam",
        L"iste", L"fugiat", L"sit", L"inventore", L"beatae", L"repellendus", L"magnam", L"recusandae",
        L"quod", L"explicabo", L"doloremque", L"aperiam", L"consequatur", L"asperiores", L"commodi",
        L"optio", L"dolor", L"labore", L"temporibus", L"repellat", L"veniam", L"architecto", L"est", L"esse",
        L"mollitia", L"nulla", L"a", L"similique", L"eos", L"alias", L"dolore", L"tenetur", L"deleniti",
        L"porro", L"facere", L"maxime", L"corrupti"};
    // Eight entries, as many as the Latin opening has. Only "dolor" is also in the pool below.
    spanishFirst = {
        L"mujer", L"uno", L"dolor", L"mas", L"de", L"poder", L"mismo", L"si"};
    // The words are written without accents or tildes, as in "excepcion" and "montana", so this
    // list stays within ASCII. Several entries are repeated: "ataque" stands here three times, and
    // "odio", "alma", "marejada", "pan" and "y" twice. Under an even draw by index a repeated word
    // is proportionally more likely, so removing duplicates would change both the size of the pool
    // and the mix of words.
    spanishPool = {
        L"ejercicio", L"preferencia", L"perspicacia", L"laboral", L"pano", L"suntuoso", L"molde", L"namibia",
        L"planeador", L"mirar", L"demas", L"oficinista", L"excepcion", L"odio", L"consecuencia", L"casi",
        L"auto", L"chicharra", L"velo", L"elixir", L"ataque", L"no", L"odio", L"temporal", L"cuorum",
        L"dignisimo", L"facilismo", L"letra", L"nihilista", L"expedicion", L"alma", L"alveolar", L"aparte",
        L"leon", L"animal", L"como", L"paria", L"belleza", L"modo", L"natividad", L"justo", L"ataque",
        L"sequito", L"pillo", L"sed", L"ex", L"y", L"voluminoso", L"temporalidad", L"verdades", L"racional",
        L"asuncion", L"incidente", L"marejada", L"placenta", L"amanecer", L"fuga", L"previsor",
        L"presentacion", L"lejos", L"necesariamente", L"sospechoso", L"adiposidad", L"quindio", L"pocima",
        L"voluble", L"debito", L"sintio", L"accesorio", L"falda", L"sapiencia", L"volutas", L"queso",
        L"permacultura", L"laudo", L"soluciones", L"entero", L"pan", L"litro", L"tonelada", L"culpa",
        L"libertario", L"mosca", L"dictado", L"reincidente", L"nascimiento", L"dolor", L"escolar",
        L"impedimento", L"minima", L"mayores", L"repugnante", L"dulce", L"obcecado", L"montana", L"enigma",
        L"total", L"deletereo", L"decima", L"cabala", L"fotografia", L"dolores", L"molesto", L"olvido",
        L"paciencia", L"resiliencia", L"voluntad", L"molestias", L"magnifico", L"distincion", L"ovni",
        L"marejada", L"cerro", L"torre", L"y", L"abogada", L"manantial", L"corporal", L"agua", L"crepusculo",
        L"ataque", L"desierto", L"laboriosamente", L"angustia", L"afortunado", L"alma", L"encefalograma",
        L"materialidad", L"cosas", L"o", L"renuncia", L"error", L"menos", L"conejo", L"abadia",
        L"analfabeto", L"remo", L"fugacidad", L"oficio", L"en", L"almacigo", L"vos", L"pan", L"represion",
        L"numeros", L"triste", L"refugiado", L"trote", L"inventor", L"corchea", L"repelente", L"magma",
        L"recusado", L"patron", L"explicito", L"paloma", L"sindrome", L"inmune", L"autoinmune", L"comodidad",
        L"ley", L"vietnamita", L"demonio", L"tasmania", L"repeler", L"apendice", L"arquitecto", L"columna",
        L"yugo", L"computador", L"mula", L"a", L"proposito", L"fantasia", L"alias", L"rayo", L"tenedor",
        L"deleznable", L"ventana", L"cara", L"anemia", L"corrupto"};
    // This opening has ten entries where the other two have eight, so its length must be taken
    // from the list and not assumed. Two entries, "в стране" and "и согласных", contain a space:
    // the ten entries joined with blanks read as twelve words. An entry is therefore the unit
    // here, not a word between blanks. The literals are Cyrillic, so the compiler must read this
    // source in the encoding it is saved in, or the words come out garbled.
    russianFirst = {
        L"далеко-далеко", L"за", L"словесными", L"горами", L"в стране", L"гласных", L"и согласных", L"живут",
        L"рыбные", L"тексты"};
    // The pool starts with the Latin "ipsum" and "lorem", so Russian text can contain Latin
    // letters, and code that handles these words cannot expect Cyrillic alone. "на берегу", "от
    // всех" and "по всей" are single entries with a space inside, as in the opening. "продолжил",
    // "путь", "своего", "своих", "свой" and "снова" are each listed twice, which gives them double
    // weight under an even draw by index.
    russianPool = {
        L"ipsum", L"lorem", L"агентство", L"алфавит", L"безопасную", L"безорфографичный", L"большого",
        L"большой", L"бросил", L"букв", L"буквенных", L"буквоград", L"вдали", L"ведущими", L"великий",
        L"вершину", L"взгляд", L"взобравшись", L"власти", L"возвращайся", L"вопрос", L"вопроса", L"все",
        L"всеми", L"всемогущая", L"вскоре", L"встретил", L"выйти", L"гор", L"города", L"грамматики",
        L"грустный", L"даже", L"дал", L"даль", L"деревни", L"диких", L"до", L"домах", L"дороге", L"дорогу",
        L"его", L"единственное", L"ее", L"ему", L"если", L"жаренные", L"живет", L"жизни", L"журчит", L"за",
        L"заглавных", L"заголовок", L"залетают", L"заманивший", L"запятой", L"запятых", L"злых", L"знаках",
        L"имеет", L"имени", L"инициал", L"использовало", L"коварный", L"коварных", L"которое", L"которой",
        L"курсивных", L"лучше", L"маленькая", L"маленький", L"меня", L"мир", L"моей", L"на берегу", L"над",
        L"назад", L"напоивший", L"наш", L"не", L"необходимыми", L"несколько", L"но", L"о", L"обеспечивает",
        L"образ", L"одна", L"однажды", L"океана", L"оксмокс", L"он", L"она", L"они", L"осталось", L"от всех",
        L"парадигматическая", L"первую", L"переписали", L"переписывается", L"переулка", L"по всей",
        L"повстречался", L"подзаголовок", L"подпоясал", L"последний", L"послушавшись", L"пояс", L"правилами",
        L"предложения", L"предупредила", L"предупреждал", L"приставка", L"продолжил", L"продолжил",
        L"проектах", L"прямо", L"пунктуация", L"пустился", L"путь", L"путь", L"раз", L"рекламных",
        L"реторический", L"речью", L"решила", L"родного", L"рот", L"рукописи", L"рукопись", L"ручеек",
        L"рыбного", L"рыбными", L"сбить", L"свое", L"своего", L"своего", L"своих", L"своих", L"свой",
        L"свой", L"свою", L"себя", L"семантика", L"семь", L"силуэт", L"сих", L"скатился", L"снова", L"снова",
        L"собрал", L"составитель", L"страна", L"страну", L"строчка", L"там", L"текст", L"текста",
        L"текстами", L"текстов", L"то", L"толку", L"точках", L"ты", L"что", L"щеке", L"эта", L"это",
        L"языкового", L"языком", L"пор"};
}

} // namespace Expando
} // namespace TE
