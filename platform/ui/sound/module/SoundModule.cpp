// The sound module: Qt Multimedia and the audio stack under it load with the first sound, not
// with the program.
#include <QAudioDevice>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

extern "C" Q_DECL_EXPORT int duopaneWaveOutputDeviceCount()
{
    return int(QMediaDevices::audioOutputs().size());
}

extern "C" Q_DECL_EXPORT bool duopanePlaySoundFile(const QString& path)
{
    if (duopaneWaveOutputDeviceCount() == 0 || !QFileInfo(path).isFile() || !QCoreApplication::instance())
        return false;
    // The effect lives until it has played or failed, then goes.
    auto* effect = new QSoundEffect(QCoreApplication::instance());
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying())
            effect->deleteLater();
    });
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Error)
            effect->deleteLater();
        else if (effect->status() == QSoundEffect::Ready)
            effect->play();
    });
    effect->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    return true;
}
