#pragma once

#include "editor/core/model/property_macros.hpp"

namespace kelvane::model {

/**
 * The frame range in which a composition plays or a layer is shown; a last frame of −1
 * means that no end has been set.
 */
class AnimationContainer : public Object
{
    Q_OBJECT
    KELVANE_OBJECT(AnimationContainer)

    KELVANE_PROPERTY(float, first_frame, 0, &AnimationContainer::on_first_frame_changed,
                     &AnimationContainer::validate_first_frame, PropertyTraits::Visual)
    KELVANE_PROPERTY(float, last_frame, -1, &AnimationContainer::on_last_frame_changed,
                     &AnimationContainer::validate_last_frame, PropertyTraits::Visual)
    Q_PROPERTY(bool time_visible READ time_visible)
    Q_PROPERTY(float duration READ duration)

public:
    explicit AnimationContainer(Document* document);

    QString type_name_human() const override;
    void set_time(FrameTime t) override;
    void stretch_time(double multiplier) override;

    bool validate_first_frame(float frame) const;
    bool validate_last_frame(float frame) const;
    bool time_visible(FrameTime t) const;
    bool time_visible() const;
    float duration() const;

signals:
    void first_frame_changed(float frame);
    void last_frame_changed(float frame);
    void time_visible_changed(bool visible);

public slots:
    void on_first_frame_changed(float frame);
    void on_last_frame_changed(float frame);
};

/**
 * Time offset and speed with which a pre-composition plays the composition it shows.
 */
class StretchableTime : public Object
{
    Q_OBJECT
    KELVANE_OBJECT(StretchableTime)

    KELVANE_PROPERTY(float, start_time, 0, &StretchableTime::timing_changed, {},
                     PropertyTraits::Visual)
    KELVANE_PROPERTY(float, stretch, 1, &StretchableTime::timing_changed, {},
                     PropertyTraits::Percent | PropertyTraits::Visual)

public:
    explicit StretchableTime(Document* document);

    QString type_name_human() const override;

    /// Outer time to the time inside the pre-composition. A stretch of 0 plays nothing
    /// but the first frame, so every outer time maps to local time 0.
    float time_to_local(float t) const;
    float time_from_local(float t) const;
    /// The check for stretches above 0, offered to editors; the property itself accepts
    /// every value (files may hold zero or negative stretches).
    bool validate_stretch(float stretch) const { return stretch > 0; }

signals:
    void timing_changed();
};

/**
 * Whether and how a layer uses its first child as a mask.
 */
class MaskSettings : public Object
{
    Q_OBJECT
    KELVANE_OBJECT(MaskSettings)

public:
    enum MaskMode
    {
        NoMask = 0,
        Alpha = 1,
    };
    Q_ENUM(MaskMode)

private:
    KELVANE_PROPERTY(kelvane::model::MaskSettings::MaskMode, mask, NoMask, {}, {},
                     PropertyTraits::Visual)
    KELVANE_PROPERTY(bool, inverted, false, {}, {}, PropertyTraits::Visual)

public:
    explicit MaskSettings(Document* document);

    QString type_name_human() const override;
};

} // namespace kelvane::model
