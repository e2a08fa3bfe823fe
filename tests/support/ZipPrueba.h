#pragma once
// Zip packages written part by part, a large part made as it is compressed (a head, a unit
// repeated, a tail) so that a test never holds it whole.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <zip.h>

#include <map>
#include <string>

namespace peln::prueba {

struct ParteRepetida {
    QByteArray inicio, unidad, fin;
    zip_uint64_t veces = 0;
    zip_uint64_t dados = 0; // bytes given so far

    zip_uint64_t total() const
    {
        return zip_uint64_t(inicio.size()) + veces * zip_uint64_t(unidad.size()) + zip_uint64_t(fin.size());
    }

    static zip_int64_t Leer(void* yo, void* datos, zip_uint64_t largo, zip_source_cmd_t orden)
    {
        auto* p = static_cast<ParteRepetida*>(yo);
        switch (orden) {
        case ZIP_SOURCE_OPEN:
            p->dados = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            char* d = static_cast<char*>(datos);
            const zip_uint64_t medio = zip_uint64_t(p->inicio.size()) + p->veces * zip_uint64_t(p->unidad.size());
            zip_uint64_t n = 0;
            for (; n < largo && p->dados < p->total(); ++n, ++p->dados) {
                const zip_uint64_t i = p->dados;
                d[n] = i < zip_uint64_t(p->inicio.size()) ? p->inicio[qsizetype(i)]
                    : i >= medio
                    ? p->fin[qsizetype(i - medio)]
                    : p->unidad[qsizetype((i - zip_uint64_t(p->inicio.size())) % zip_uint64_t(p->unidad.size()))];
            }
            return zip_int64_t(n);
        }
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(datos);
            zip_stat_init(st);
            st->size = p->total();
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, -1);
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(nullptr, datos, largo);
        default:
            return 0;
        }
    }
};

// A package of `partes` and of `repetidas`, made as they are compressed (fastest compression).
// False when it could not be written.
inline bool EscribirZipConRepetidas(const QString& ruta, const std::map<std::string, QByteArray>& partes,
    std::map<std::string, ParteRepetida>& repetidas)
{
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    bool bien = true;
    for (const auto& [nombre, datos] : partes) {
        zip_source_t* s = zip_source_buffer(z, datos.constData(), zip_uint64_t(datos.size()), 0);
        bien = bien && zip_file_add(z, nombre.c_str(), s, ZIP_FL_OVERWRITE) >= 0;
    }
    for (auto& [nombre, parte] : repetidas) {
        zip_source_t* s = zip_source_function(z, &ParteRepetida::Leer, &parte);
        const zip_int64_t i = zip_file_add(z, nombre.c_str(), s, ZIP_FL_OVERWRITE);
        bien = bien && i >= 0 && zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_DEFLATE, 1) == 0;
    }
    if (zip_close(z) != 0) {
        zip_discard(z);
        return false;
    }
    return bien;
}

} // namespace peln::prueba
